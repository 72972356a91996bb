#pragma once

#include <QByteArray>
#include <functional>
#include <string>
#include <vector>

// Whether the compositor's own key bindings already run `kaptor --capture`, read from what the
// compositor tells of them. A binding counts when its command runs a program named kaptor (any
// path) with --capture or one of its --capture=... forms.
class TCaptureBinding
{
public:
    // The texts of the files an include line names (after its variables are set in), in the
    // order sway reads them; files it cannot read are left out.
    using TIncludeReader = std::function<std::vector<std::string>(const std::string& pattern)>;

    // sway's configuration text (GET_CONFIG's "config"), read as sway reads it: lines joined
    // at a closing backslash, comment lines, blocks (bindsym { ... }, mode "name" { ... }),
    // set $variables, include lines (through readInclude, when given, to a bounded depth
    // and number of files). A binding is a bindsym or bindcode line, in any mode, with any
    // of its --options, whose command, or one of the commands it chains with ";" or ",", is
    // exec or exec_always of such a program, the command quoted or not.
    static bool InSwayConfig(const std::string& config, const TIncludeReader& readInclude = {});
    // sway's GET_CONFIG answer, the configuration inside JSON.
    static bool InSwayConfigAnswer(const QByteArray& json, const TIncludeReader& readInclude = {});
    // Hyprland's "j/binds" answer: an exec binding whose argument is such a command.
    static bool InHyprlandBinds(const QByteArray& json);
    // The shell command runs kaptor with --capture (also inside a quoted sh -c '...').
    static bool RunsCapture(const std::string& command);
};
