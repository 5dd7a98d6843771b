// What the data-making tools do with their command lines: "--data DIR" names the game folder
// to write into (default "data", under the folder the tool is started in), which must be
// there; -h and --help print the usage on standard output; an argument a tool does not take,
// or a value it cannot use, is named, with its usage, on standard error.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

// Whether an argument asks for the usage.
inline bool asksForHelp(const std::string& arg)
{
    return arg == "-h" || arg == "--help";
}

// Names the argument a tool refuses and why ("is not an option", "needs a value"), then
// prints the usage; the exit status of a bad command line.
inline int refuseArgument(const char* tool, const std::string& arg, const char* why, const std::string& usage)
{
    std::fprintf(stderr, "%s: \"%s\" %s\n%s", tool, arg.c_str(), why, usage.c_str());
    return 2;
}

// Why a game folder named on the command line cannot be written into: it is not there, or it
// is no folder; "" when it is a folder. A relative name is said with the folder it was looked
// for in; the default game folder, "data", missing says how to go on (a tool started outside
// the project's folder). A tool never makes a game folder of a mistyped name.
inline std::string missingFolderFault(const std::string& folder, const char* what = "the game folder")
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    if (std::filesystem::exists(status) && std::filesystem::is_directory(status))
        return "";
    std::string where;
    if (std::filesystem::path(folder).is_relative()) {
        const std::filesystem::path here = std::filesystem::current_path(ec);
        if (!ec) where = " in " + here.string();
    }
    if (std::filesystem::exists(status))
        return std::string(what) + " " + folder + where + " is not a folder";
    std::string fault = std::string(what) + " " + folder + " does not exist" + where;
    if (folder == "data" && std::string(what) == "the game folder")
        fault += ": start the tool from the project's folder, which holds data, or name the game folder with --data DIR";
    return fault;
}

// A whole number within [low, high] and nothing else.
inline bool wholeNumber(const char* text, long long low, long long high, long long& value)
{
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// A tool's command line read option by option:
//   ToolArguments args(argc, argv, "tool", usage);
//   while (args.next()) {
//       if (args.is("--data", 1)) data = args.text();
//       else if (args.is("--frames", 1)) frames = int(args.whole(1, 100));
//       else args.refuse();
//   }
//   args.needFolder(data);
//   if (args.status() >= 0) return args.status();
// -h or --help prints the usage and ends the reading with status 0; an option without its
// values, a value out of its range or an argument the tool does not take is named with the
// usage and ends it with status 2.
class ToolArguments {
public:
    ToolArguments(int argc, char** argv, const char* tool, std::string usage)
        : argc_(argc), argv_(argv), tool_(tool), usage_(std::move(usage))
    {
    }

    // Steps to the next argument: false at the end, and once the usage was printed or an
    // argument was refused.
    bool next()
    {
        if (status_ >= 0 || ++at_ >= argc_)
            return false;
        arg_ = argv_[at_];
        optionAt_ = at_;
        values_ = 0;
        if (asksForHelp(arg_)) {
            std::fputs(usage_.c_str(), stdout);
            status_ = 0;
            return false;
        }
        return true;
    }

    const std::string& arg() const { return arg_; }

    // An argument that is no option (does not start with '-'): a name or a folder.
    bool positional() const { return !arg_.empty() && arg_[0] != '-'; }

    // Whether the argument is `option`; refuses it when fewer than `values` values follow.
    bool is(const char* option, int values = 0)
    {
        if (status_ >= 0 || arg_ != option)
            return false;
        if (at_ + values >= argc_) {
            refuse(values == 1 ? "needs a value" : ("needs " + std::to_string(values) + " values").c_str());
            return true;
        }
        values_ = values;
        return true;
    }

    // The option's next value as it stands ("" once refused).
    std::string text()
    {
        return takeValue() ? std::string(argv_[at_]) : std::string();
    }

    // The option's next value as a whole number within [low, high]; otherwise the option is
    // refused with its values and `low` is given.
    long long whole(long long low, long long high)
    {
        long long value = low;
        if (takeValue() && !wholeNumber(argv_[at_], low, high, value)) {
            refuseValues(std::string(values_ == 1 ? "needs a whole number" : "needs whole numbers") + " from " +
                         std::to_string(low) + " to " + std::to_string(high));
            value = low;
        }
        return value;
    }

    // The same for a decimal number.
    double decimal(double low, double high)
    {
        if (!takeValue())
            return low;
        char* end = nullptr;
        const double value = std::strtod(argv_[at_], &end);
        if (end == argv_[at_] || *end != '\0' || !std::isfinite(value) || value < low || value > high) {
            char range[96];
            std::snprintf(range, sizeof range, "needs %s from %g to %g", values_ == 1 ? "a number" : "numbers", low, high);
            refuseValues(range);
            return low;
        }
        return value;
    }

    // Refuses the argument, with the values of it taken so far ("--map ../x"), naming it and why.
    void refuse(const char* why = "is not an option")
    {
        std::string given = arg_;
        for (int k = optionAt_ + 1; k <= at_; ++k)
            given += std::string(" ") + argv_[k];
        if (status_ < 0)
            status_ = refuseArgument(tool_, given, why, usage_);
    }

    // Refuses a folder named on the command line that is not there: a tool writes into a
    // folder that is there and never makes one of a mistyped name.
    void needFolder(const std::string& folder, const char* what = "the game folder")
    {
        if (status_ >= 0)
            return;
        if (const std::string fault = missingFolderFault(folder, what); !fault.empty()) {
            std::fprintf(stderr, "%s: %s\n", tool_, fault.c_str());
            status_ = 2;
        }
    }

    // -1 while the tool goes on; the status it ends with otherwise (0 after the usage, 2 after
    // a refusal).
    int status() const { return status_; }

private:
    bool takeValue()
    {
        if (status_ >= 0 || at_ + 1 >= argc_ || at_ + 1 > optionAt_ + values_)
            return false;
        ++at_;
        return true;
    }

    // Names the option with all its values ("--size 8 x") and why they are refused.
    void refuseValues(const std::string& why)
    {
        at_ = optionAt_ + values_;
        refuse(why.c_str());
    }

    int argc_;
    char** argv_;
    const char* tool_;
    std::string usage_;
    int at_ = 0;
    int optionAt_ = 0;
    int values_ = 0;
    std::string arg_;
    int status_ = -1;
};

// The one argument most data-making tools take. The exit status the tool ends with (0 after
// the usage for -h or --help, 2 after naming a bad argument or a folder that is not there),
// or -1 when it goes on with `data`.
inline int readDataFolderArgument(int argc, char** argv, const char* tool, std::string& data)
{
    const std::string usage = std::string("usage: ") + tool +
                              " [--data DIR]\n"
                              "  --data DIR   the game folder to write into, which must be there (default: data, under\n"
                              "               the folder it is started in)\n"
                              "  -h, --help   this text\n";
    data = "data";
    ToolArguments args(argc, argv, tool, usage);
    while (args.next()) {
        if (args.is("--data", 1))
            data = args.text();
        else
            args.refuse();
    }
    args.needFolder(data);
    return args.status();
}
