// The login to the site: the captcha picture in kCaptchaBox and the login form of kAccountBox
// (nickname), kPasswordBox (password) and kCaptchaTextBox (captcha text). Neither keeps state: the
// cookies that the site sets in its login reply stay in the process-wide cookie store, and that is
// all a login leaves. Both run on the window's thread and wait for the site.
#pragma once

#include <string_view>

#include "toolkit/window.h"

namespace roomdesk {

// Loads a new captcha picture from the site at `baseAddress` into kCaptchaBox. A failed request
// leaves the box without a picture and shows nothing; its failure message (FailureMessage) is
// given back to the caller, the empty text when the site answered. So does a PNG whose header
// claims more than kMaxCaptchaSide pixels a side (login/captcha_size.h): nothing decodes it, and
// the text given back names its size.
Text FetchCaptcha(Window& window, std::string_view baseAddress);

// How a login ended.
enum class LoginVerdict {
    kExchangeFailed,  // no usable HTTP response came
    kLoggedIn,        // ":0"
    kWrongCaptcha,    // "-99"
    kWrongAccount,    // "-3" or "-5"
    kNone,            // a reply with none of the markers
};

// Posts the login form and tells the site's verdict in a message box, the first that the
// unescaped reply holds: ":0" "登录成功"; "-99" a new captcha picture, then "验证码错误"; "-3" or
// "-5" "帐号密码错误". A reply with none of them shows nothing. When no usable HTTP response came
// (no connection, a time-out, an error status) the message says why instead. Gives the verdict.
LoginVerdict Login(Window& window, std::string_view baseAddress);

}  // namespace roomdesk
