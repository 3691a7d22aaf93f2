/* command_line_set.cpp: --set VAR=VALUE as a script's set line. */
#include "script/command_line_set.h"

/* The words of the line are built, never a text handed to the script
** reader, so that nothing in VALUE can make it another command or line. */
ScriptStep parse_command_line_set(const std::string &text)
{
    std::string shown = "--set " + script_quoted(text);
    size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        throw ScriptError(shown + ": wants VAR=VALUE");
    for (char c : text)
        if ((unsigned char)c < 0x20 || c == 0x7F)
            throw ScriptError(shown + ": holds a control character");
    ScriptLine line;
    line.file = "--set";
    line.words.push_back({"set", false});
    line.words.push_back({text.substr(0, eq), false});
    try {
        std::vector<ScriptWord> value = split_script_line(text.substr(eq + 1));
        if (value.empty())
            throw ScriptError("no value after '='");
        line.words.insert(line.words.end(), value.begin(), value.end());
        ScriptCommands commands = builtin_script_commands();
        ScriptParser parser(commands);
        ScriptAction action = parser.command_of(line).parse(line, parser);
        return ScriptStep{line, std::move(action)};
    } catch (const ScriptError &e) {
        throw ScriptError(shown + ": " + e.what());
    }
}

void run_command_line_sets(const std::vector<ScriptStep> &sets, ScriptRun &run)
{
    for (const ScriptStep &step : sets) {
        try {
            step.action(run);
        } catch (const std::exception &e) {
            std::string text = step.line.words[1].text + "=";
            for (size_t k = 2; k < step.line.words.size(); k++)
                text += (k > 2 ? " " : "") + step.line.words[k].text;
            throw HostError("--set " + script_quoted(text) + ": " + e.what());
        }
    }
}
