// The room flows that both real windows, Qt and Win32, are driven through against the same
// stand-in site, written as a transcript that the two windows' runs must share line for line:
// what the site received at each step, the lists and status texts shown and the message boxes'
// texts. Each window's test gives the hands that play the user on that window.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/window.h"

namespace roomdesk {

// A user's hands and eyes on one real window. Controls are named as in the window's layout; texts
// are UTF-8.
class WindowHands {
public:
    virtual ~WindowHands() = default;

    // The toolkit's view of the window, through which the flows empty a status bar before a step
    // so that the step's own text can be waited for.
    virtual Window& Toolkit() = 0;
    // Whether the captcha picture is shown.
    virtual bool CaptchaShown() = 0;
    // Types into an edit box as the keyboard does.
    virtual void Type(std::string_view editBox, std::string_view text) = 0;
    virtual void Click(std::string_view button) = 0;
    // A click on page `page` of the tab control.
    virtual void ShowPage(std::string_view tabs, int page) = 0;
    virtual void SelectRow(std::string_view list, int row) = 0;
    // A right click on the list, then a click on the item of the menu that pops up.
    virtual void Choose(std::string_view list, std::string_view item) = 0;
    // The cells as the list shows them, row after row.
    virtual std::vector<std::vector<std::string>> Rows(std::string_view list) = 0;
    virtual std::string StatusText(std::string_view bar) = 0;
    // The message boxes shown (and closed with OK) since the last call, each as
    // "caption|text".
    virtual std::vector<std::string> TakeMessages() = 0;
    // Serves the window until `done` holds; false after `ms` without.
    virtual bool WaitFor(const std::function<bool()>& done, int ms) = 0;
};

// Logs in, updates each period, grants the second viewer of the week, checks the roster, removes
// that viewer, checks again, then, with the site's sessions ended, grants and checks once more.
// The site at `site` must have been started with --test and the twelve viewers' data, and have
// served nobody else. Gives the transcript; a step that does not end in time says so in it.
std::string RunRoomFlows(WindowHands& hands, std::string_view site);

// The requests that the site logged (its /__test/requests JSON), one line each: the method, the
// path, then the query's and the form's fields each on its own, the value `captcha` written as
// {captcha}. Sorted, since the requests of one step may arrive in any order.
std::vector<std::string> RequestLines(std::string_view requestLog, std::string_view captcha);

}  // namespace roomdesk
