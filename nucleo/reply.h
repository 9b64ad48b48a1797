#pragma once
// What every native command answers: a JSON result or one error text (Portuguese, or the
// text of the underlying system error). There are no numeric codes.

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace nucleo {

using Json = nlohmann::json;

class Reply {
public:
    static Reply success(Json value = nullptr) { return Reply(true, std::move(value), {}); }
    static Reply failure(std::string text) { return Reply(false, nullptr, std::move(text)); }

    bool ok() const { return ok_; }
    const Json& value() const { return value_; }
    const std::string& error() const { return error_; }

private:
    Reply(bool ok, Json value, std::string error) : ok_(ok), value_(std::move(value)), error_(std::move(error)) {}
    bool ok_;
    Json value_;
    std::string error_;
};

}  // namespace nucleo
