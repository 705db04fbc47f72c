/*
 * Keeps each headless control's state behind that control's mutex; every setter and getter takes
 * the lock, except the combo box's item queries, which read an item list fixed at construction.
 * Setting a combo box's text also recomputes its selection by exact match. SelectByText instead
 * picks by case-folded prefix and sets the text to the chosen item's.
 */
#include "headless/headless_controls.h"

#include <cstddef>
#include <utility>

namespace roomdesk {

void HeadlessStatusBar::SetText(const Text& text) {
    std::lock_guard lock(mutex_);
    text_ = text;
}

Text HeadlessStatusBar::GetText() const {
    std::lock_guard lock(mutex_);
    return text_;
}

HeadlessEditBox::HeadlessEditBox(Text text) : text_(std::move(text)) {}

void HeadlessEditBox::SetText(const Text& text) {
    std::lock_guard lock(mutex_);
    text_ = text;
}

Text HeadlessEditBox::GetText() const {
    std::lock_guard lock(mutex_);
    return text_;
}

HeadlessComboBox::HeadlessComboBox(std::vector<ComboItem> items) : items_(std::move(items)) {}

// Selection follows the text: an exact match selects the first equal item, and any other text
// stays in the box with no selection (-1).
void HeadlessComboBox::SetText(const Text& text) {
    std::lock_guard lock(mutex_);
    text_ = text;
    selected_ = -1;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].text == text) {
            selected_ = static_cast<int>(i);
            break;
        }
    }
}

Text HeadlessComboBox::GetText() const {
    std::lock_guard lock(mutex_);
    return text_;
}

bool HeadlessComboBox::SelectByText(const Text& prefix) {
    // ToUpper walks the texts character by character, so a trail byte that happens to be an
    // ASCII letter is never folded.
    const Text folded = ToUpper(prefix);
    std::lock_guard lock(mutex_);
    // The first item whose upper-cased text starts with the folded prefix wins. For example,
    // prefix "1" among "1分钟" and "10分钟" selects "1分钟". With no match, the text and the selection
    // stay as they were.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (ToUpper(items_[i].text).starts_with(folded)) {
            selected_ = static_cast<int>(i);
            text_ = items_[i].text;
            return true;
        }
    }
    return false;
}

int HeadlessComboBox::SelectedIndex() const {
    std::lock_guard lock(mutex_);
    return selected_;
}

// No lock is needed: items_ is const after construction.
int HeadlessComboBox::ItemCount() const { return static_cast<int>(items_.size()); }

Text HeadlessComboBox::ItemText(int index) const {
    // Out-of-range indexes give empty text, and -1 from ItemValue.
    if (index < 0 || index >= ItemCount()) return {};
    return items_[index].text;
}

int HeadlessComboBox::ItemValue(int index) const {
    if (index < 0 || index >= ItemCount()) return -1;
    return items_[index].value;
}

HeadlessCheckBox::HeadlessCheckBox(bool checked) : checked_(checked) {}

void HeadlessCheckBox::SetChecked(bool checked) {
    std::lock_guard lock(mutex_);
    checked_ = checked;
}

bool HeadlessCheckBox::IsChecked() const {
    std::lock_guard lock(mutex_);
    return checked_;
}

void HeadlessPictureBox::SetPicture(const Bytes& image) {
    std::lock_guard lock(mutex_);
    image_ = image;
}

Bytes HeadlessPictureBox::PictureBytes() const {
    std::lock_guard lock(mutex_);
    return image_;
}

// A non-positive period is stored as 0 here too, as in SetPeriod.
HeadlessTimer::HeadlessTimer(int period) : period_(PeriodFor(period)) {}

void HeadlessTimer::SetPeriod(int ms) {
    std::lock_guard lock(mutex_);
    period_ = PeriodFor(ms);
}

int HeadlessTimer::Period() const {
    std::lock_guard lock(mutex_);
    return period_;
}

void HeadlessTimer::SetTickHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    tick_ = std::move(handler);
}

}  // namespace roomdesk
