#pragma once
// A window component that does not load: what the operator reads instead of an abort.

#include <QString>
#include <stdexcept>
#include <string>
#include <string_view>

namespace shell {

// Thrown where a window's QML component cannot be loaded or created; main prints it and ends
// with a non-zero status (the windows cannot exist without it).
struct ComponentFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The Debian package that ships a QML module: Debian names them qml6-module-<dotted name in
// lower case, dots as dashes> ("QtQml.WorkerScript" -> "qml6-module-qtqml-workerscript"). The
// build checks this rule against the packages that really ship the modules the windows import.
std::string qml_module_package(std::string_view module);

// The component's errors, each missing module followed by the package that ships it.
std::string explain_qml_errors(std::string_view component, const QString& errors);

}  // namespace shell
