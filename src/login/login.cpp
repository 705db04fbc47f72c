#include "login/login.h"

#include "form/main_window_layout.h"
#include "login/captcha_size.h"
#include "login/random_digits.h"
#include "text/encoding.h"
#include "web/failure_message.h"
#include "web/web_request.h"

namespace roomdesk {

namespace {

constexpr std::string_view kCaptchaPath = "/member/login/captcha?_t=0.";
constexpr std::string_view kLoginPath = "/member/login/ajax";

// The verdict messages.
constexpr std::string_view kLoggedIn = "登录成功";
constexpr std::string_view kWrongCaptcha = "验证码错误";
constexpr std::string_view kWrongAccount = "帐号密码错误";

// Why a picture was refused, with the size it claimed.
Text TooLargeText(PictureSize size) {
    return Utf8ToAnsi("验证码图片过大（" + std::to_string(size.width) + " × " +
                      std::to_string(size.height) + " 像素）");
}

// Every value is sent as the percent-encoded bytes of its UTF-8 form, so that "&", "=", "%"
// and "+" in a password or captcha text reach the site as typed.
Text FormValue(const Text& text) { return UrlEncode(text, false, true); }

Text LoginForm(const Text& nickname, const Text& password, const Text& captcha) {
    return "login_type=nickname&username=" + FormValue(nickname) +
           "&password=" + FormValue(password) + "&captcha_word=" + FormValue(captcha);
}

bool Holds(const Text& reply, std::string_view marker) { return FindText(reply, marker) != -1; }

}  // namespace

Text FetchCaptcha(Window& window, std::string_view baseAddress) {
    const Text url = Text(baseAddress) + Text(kCaptchaPath) + RandomDigits(17, 0);
    const WebResponse response = WebRequest(url);
    PictureBox& box = window.Picture(kCaptchaBox);
    // An error page is no picture either.
    if (ExchangeFailed(response)) {
        box.SetPicture(Bytes());
        return FailureMessage(response);
    }
    // Refused by its header, before any decoder would reserve memory for its pixels.
    const std::optional<PictureSize> size = PngSize(response.body);
    if (size && !FitsCaptcha(*size)) {
        box.SetPicture(Bytes());
        return TooLargeText(*size);
    }
    box.SetPicture(response.body);
    return {};
}

LoginVerdict Login(Window& window, std::string_view baseAddress) {
    const Text form =
        LoginForm(window.Edit(kAccountBox).GetText(), window.Edit(kPasswordBox).GetText(),
                  window.Edit(kCaptchaTextBox).GetText());
    const WebResponse response = WebRequest(Text(baseAddress) + Text(kLoginPath), kPost, form);
    if (ExchangeFailed(response)) {
        window.ShowMessage(FailureMessage(response));
        return LoginVerdict::kExchangeFailed;
    }
    const Text reply = UnescapeReply(BytesToText(response.body));
    if (Holds(reply, ":0")) {
        window.ShowMessage(Utf8ToAnsi(kLoggedIn));
        return LoginVerdict::kLoggedIn;
    }
    if (Holds(reply, "-99")) {
        // The new picture comes first, so the owner can type its text as soon as the box closes.
        FetchCaptcha(window, baseAddress);
        window.ShowMessage(Utf8ToAnsi(kWrongCaptcha));
        return LoginVerdict::kWrongCaptcha;
    }
    if (Holds(reply, "-3") || Holds(reply, "-5")) {
        window.ShowMessage(Utf8ToAnsi(kWrongAccount));
        return LoginVerdict::kWrongAccount;
    }
    return LoginVerdict::kNone;
}

}  // namespace roomdesk
