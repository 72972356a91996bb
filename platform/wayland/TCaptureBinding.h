#pragma once

#include <QByteArray>
#include <string>

// Whether the compositor's own key bindings already run `kaptor --capture`, read from what the
// compositor tells of them. A binding counts when its command runs a program named kaptor (any
// path) with --capture or one of its --capture=... forms.
class TCaptureBinding
{
public:
    // sway's configuration text (GET_CONFIG's "config"): a bindsym or bindcode line whose
    // command is exec of such a program.
    static bool InSwayConfig(const std::string& config);
    // sway's GET_CONFIG answer, the configuration inside JSON.
    static bool InSwayConfigAnswer(const QByteArray& json);
    // Hyprland's "j/binds" answer: an exec binding whose argument is such a command.
    static bool InHyprlandBinds(const QByteArray& json);
    // The command runs kaptor with --capture.
    static bool RunsCapture(const std::string& command);
};
