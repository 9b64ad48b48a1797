#pragma once
// The window shell as the commands see it: windows by label, focus, full screen, events to
// every page, the Downloads folder and the system's link opener. One implementation sits on
// Qt WebEngine (shell/qt/); a macOS layer would be another.
//
// Every method may be called from any thread; implementations run window work on the
// thread that owns the windows and wait for it.

#include <nucleo/event_emitter.h>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace nucleo {

// An error text, or success.
using MaybeError = std::optional<std::string>;

template <class T>
class Result {
public:
    Result(T value) : data_(std::move(value)) {}
    static Result error(std::string text) { return Result(Error{std::move(text)}); }
    bool ok() const { return std::holds_alternative<T>(data_); }
    const T& value() const { return std::get<T>(data_); }
    const std::string& error_text() const { return std::get<Error>(data_).text; }

private:
    struct Error {
        std::string text;
    };
    explicit Result(Error e) : data_(std::move(e)) {}
    std::variant<T, Error> data_;
};

struct WindowOptions {
    std::string label{};
    std::string page{};  // a page of the embedded site, e.g. "stage.html"
    std::string title{};
    int width = 800;
    int height = 600;
    int min_width = 0;
    int min_height = 0;
    bool frameless = false;
};

// emit_event() (from EventEmitter) delivers to every page of every window.
class WindowShell : public EventEmitter {
public:
    virtual bool exists(const std::string& label) = 0;
    // Refused with an error text when the label is taken or the window cannot be made.
    virtual MaybeError create(const WindowOptions& options) = 0;
    virtual MaybeError focus(const std::string& label) = 0;
    virtual MaybeError set_title(const std::string& label, const std::string& title) = 0;
    virtual Result<bool> is_fullscreen(const std::string& label) = 0;
    virtual MaybeError set_fullscreen(const std::string& label, bool fullscreen) = 0;
    virtual Result<std::filesystem::path> downloads_folder() = 0;
    virtual MaybeError open_link(const std::string& url) = 0;
};

}  // namespace nucleo
