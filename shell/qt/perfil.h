#pragma once
// The one persistent web profile every window shares, so local storage survives restarts and
// desk and projection window see the same saved scenes.

#include <nucleo/asset_table.h>
#include <nucleo/window_shell.h>

class QObject;
class QQmlEngine;
class QQuickWebEngineProfile;

namespace shell {

// Installs the asset scheme, the bridge script and the Downloads policy on a new profile.
QQuickWebEngineProfile* criar_perfil(nucleo::AssetTable assets, nucleo::WindowShell& janelas, QQmlEngine& motor,
                                     QObject* dono);

}  // namespace shell
