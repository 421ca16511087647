// The prose of tessaran-cli's help: what each command does and the notes
// under its option list. The option lines themselves come from the option
// definitions in cli_options.cpp.
#pragma once

namespace cli::help {

// The program's description, shown above the top-level command list by the CommandLine constructor
// in cli_options.cpp.
inline constexpr const char* kProgram =
    "Updates the FLASH firmware of a programmable controller over a serial line,\n"
    "with the same steps, checks and messages as the windows program.";

// These exit numbers are written by hand. They must be kept in step with the constants in
// exit_codes.h that the commands return: 65 for Usage, 66 for BadValue in cli_options.cpp, and 1
// for a failed check.
inline constexpr const char* kProgramFooter =
    "Run tessaran-cli COMMAND --help (or tessaran-cli help COMMAND) for the\n"
    "options of a command.\n"
    "\n"
    "Exit status: 0 success; 2-26 the update's result; 1 check failed;\n"
    "65 usage error; 66 bad option value; 67 password file unreadable or its\n"
    "password too long; 68 trace or report file not writable, or one of the\n"
    "release's files; 69 release not valid.";

// Shown as the update command's description. Settings left unset stay empty optionals in Options.
inline constexpr const char* kUpdate =
    "Updates the target's FLASH firmware from a release (a DAT file and its EMF\n"
    "files). Settings not given keep the windows program's values.";

// The plan-key rule described here is what SetTargetOption applies: "--" is put before the key,
// and it is looked up in the release, connection and update option tables. --trace,
// --password-file, --report and the line options are not accepted as a target's keys.
inline constexpr const char* kUpdateFooter =
    "A line: several --port, --ports or --plan update each target, the ports side\n"
    "by side (--jobs at once), the targets of one port one after another. Every\n"
    "release is checked first; questions are asked one at a time. A plan file is\n"
    "TOML: keys at the top for every target, then one [[target]] table each, a key\n"
    "being an option without its dashes (port = 2, rack = 0, slot = 3, dat = ...).\n"
    "\n"
    "Ctrl+C or SIGTERM aborts the update; a second Ctrl+C ends the program at once\n"
    "while it is still connecting (nothing has been erased then). If the terminal\n"
    "is lost (SIGHUP), an update that has not begun erasing stops as an abort, and\n"
    "one that has goes on to its end and writes its report. Output to a closed\n"
    "pipe or terminal is dropped; the update goes on.\n"
    "\n"
    "Exit status: 0 success; 2-26 the update's result (a line: that of the first\n"
    "target in plan order that failed); 65 usage error; 66 bad option value or\n"
    "plan file; 67 password file unreadable or its password too long; 68 trace or\n"
    "report file not writable, or one of the release's files; 69 release not valid.";

// The check command's description. Its work is LoadRelease in check_command.cpp.
inline constexpr const char* kCheck =
    "Checks a release without connecting: the DAT file, and that every EMF file\n"
    "is there and whole.";

// 1 is RunCheck's kExitCheckFailed. check has no option that could give 66.
inline constexpr const char* kCheckFooter = "Exit status: 0 valid; 1 not valid; 65 usage error.";

// Describes the ports command as a whole. A bare "ports" with no action lists, because FillPorts
// leaves PortsAction::List in place.
inline constexpr const char* kPorts =
    "Lists COM1 to COM9 and the serial adapters plugged in (also: ports list),\n"
    "or points a COM port at a device (ports map) or removes that link (ports unmap).";

// 66 "not COM1 to COM255" is the BadValue returned by FillPorts when ComNumberOf gives 0.
inline constexpr const char* kPortsFooter =
    "Exit status: 0 done; 65 usage error; 66 not COM1 to COM255, or the link\n"
    "could not be written or removed.";

// The list action's own line in the ports help.
inline constexpr const char* kPortsList = "Lists COM1 to COM9 and the serial adapters plugged in.";

// The map action; both of its arguments are required by the parser.
inline constexpr const char* kPortsMap =
    "Points COM<N> at a serial device: a path, or a name in /dev/serial/by-id or /dev.";

// The unmap action takes only the COM port; mapDevice stays empty.
inline constexpr const char* kPortsUnmap = "Removes the link of COM<N>.";

// probe accepts the release options, but Fill does not demand --dat for it, unlike the other
// commands.
inline constexpr const char* kProbe =
    "Connects as an update would (with the release's settings when --dat is given)\n"
    "and shows the target type, whether it is in boot mode, the CPU type and state,\n"
    "the program name and whether a level 4 password is needed.";

// This lists the requests probe sends, in order, so it must change whenever that sequence changes.
inline constexpr const char* kProbeFooter =
    "probe changes nothing on the target. It sends: attach, ReturnTargetType,\n"
    "SetFlashParameters (refused outside boot mode; in boot mode it sets the\n"
    "transfer size every update sets), then outside boot mode ReturnControlInfo,\n"
    "ReturnProgramName and a privilege query (ChangePrivilegeLevel 255, no password).\n"
    "\n"
    "Exit status: 0 answered; 2-26 the connection's result; 65 usage error; 66 bad\n"
    "option value; 68 trace file not writable; 69 release not valid.";

}  // namespace cli::help
