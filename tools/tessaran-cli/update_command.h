// `tessaran-cli update`: one whole update through the engine's worker, with
// the windows program's settings, texts and results.
#pragma once

#include <optional>
#include <string>

#include "cli_options.h"
#include "engine/connection_settings.h"
#include "engine/zvp_api.h"
#include "firmware/firmware_descriptor.h"

namespace cli {


// Applies the command line's settings over the values that the release
// gives, checked as the settings dialog checks them. Empty, or the message
// for the first value out of range.
std::string ApplySettingOptions(const Options& options, engine::ConnectionSettings& settings);

// Checks --rack and --slot against the release: only an indirect upgrade
// addresses a module, within MaxRacks and MaxSlots. Empty, or the message.
std::string CheckModuleOptions(const Options& options,
                               const firmware::FirmwareDescriptor& descriptor);

// Opens the trace and checks that the report can be written, before
// anything is sent, refusing a path that is one of the release's files or
// another output. Empty, or what is wrong.
std::string PrepareOutputFiles(const Options& options, const firmware::FirmwareDescriptor& descriptor);

// The link functions a run uses: traced when a trace is written or the
// requests are named (-v, which then starts naming them on standard error).
const engine::ZvpApi& LinkFunctions(const Options& options);

// Reads --password-file: the password, or the exit status with the message
// printed. Warns when others may read the file.
int ReadPasswordOption(const Options& options, std::optional<std::string>& password);

// Runs the command; returns the exit status (the update's result, or a
// command line code above 64).
int RunUpdate(const Options& options);

}  // namespace cli
