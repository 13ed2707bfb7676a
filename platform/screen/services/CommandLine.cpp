// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/CommandLine.h"

#include "platform/screen/services/SettingsFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>
#include <optional>

namespace platform {

namespace {

// Turns the program's arguments, together with the choices saved between runs, into one set of
// options, and answers by itself the requests that need nothing more, such as help and version.
// Arguments are parsed and checked alone first, so that a mistake in them is reported before the
// settings are read. Then the saved choices are put in front of them as if typed, and the whole
// passes through the same parser and the same checks. The words for each mode stand here once, so
// that what is parsed, offered as a default and given back by name cannot drift apart.
const QString latencyStandard = QStringLiteral("standard");
const QString latencyLow = QStringLiteral("low");
const QString resamplerNearest = QStringLiteral("nearest");
const QString resamplerSinc = QStringLiteral("sinc");
const QString scratchClassic = QStringLiteral("classic");
const QString scratchVinyl = QStringLiteral("vinyl");

// The options as one value, so that a parser can be filled from it and later asked about the same
// members. Each parse here makes its own, and the pointers to members in `remembered` pick the
// same option out of whichever instance is at hand.
struct Options {
    QCommandLineOption help { QStringList { QStringLiteral("h"), QStringLiteral("help") },
                              QStringLiteral("Show this help and exit.") };
    QCommandLineOption version { QStringList { QStringLiteral("v"), QStringLiteral("version") },
                                 QStringLiteral("Show the version and exit.") };
    QCommandLineOption transferAddress {
        QStringLiteral("transfer-address"),
        QStringLiteral("Serve the record upload page on this IPv4 address instead of the one found."),
        QStringLiteral("ADDRESS")
    };
    QCommandLineOption listOutputs { QStringLiteral("list-outputs"),
                                     QStringLiteral("List the sound output devices and exit.") };
    QCommandLineOption output { QStringLiteral("output"),
                                QStringLiteral("Play through this output device (a name from --list-outputs)."),
                                QStringLiteral("NAME") };
    // The last argument is the default, which the parser returns when the option is not given. The
    // three mode options have one, so readValues can check their text without asking whether they
    // were set; --output and --transfer-address have none and then read as empty.
    QCommandLineOption latency { QStringLiteral("latency"),
                                 QStringLiteral("'standard' for long sound buffers, for a machine that cannot keep up with short ones; 'low' (short buffers, for scratching) by default."),
                                 QStringLiteral("MODE"), latencyLow };
    QCommandLineOption resampler { QStringLiteral("resampler"),
                                   QStringLiteral("'sinc' to read records between their frames band-limited, clean at any speed; 'nearest' (the nearest frame) by default."),
                                   QStringLiteral("MODE"), resamplerNearest };
    QCommandLineOption scratch { QStringLiteral("scratch"),
                                 QStringLiteral("'vinyl' to keep the record under the finger, the sound following the hand's angle; 'classic' (the finger's speed) by default."),
                                 QStringLiteral("MODE"), scratchClassic };
};

// Names the option by its first name, which is the long one for each option that takes a value: a
// missing output gives "--output needs a value (NAME)".
QString missingValue(const QCommandLineOption& option)
{
    return QStringLiteral("--%1 needs a value (%2)").arg(option.names().first(), option.valueName());
}

// Shared by the real parse, the parse with saved choices and the trial of a single saved value, so
// all three accept exactly the same options.
void addOptions(QCommandLineParser& parser, const Options& options)
{
    parser.setApplicationDescription(QStringLiteral("Solmira, a virtual turntable."));
    // With this, "-output" is read as "--output"; by Qt's default it would be a row of one-letter
    // options. It is also why a mistyped option may have one dash or two, which typedArgument has
    // to look up.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QCommandLineOption* option : { &options.help, &options.version, &options.transferAddress,
                                              &options.listOutputs, &options.output, &options.latency, &options.resampler,
                                              &options.scratch })
        parser.addOption(*option);
}

// Where the choices are kept, and that an option does not change them.
const char* const settingsHelp =
    "\n"
    "Settings:\n"
    "  The output, the latency, the resampler and the scratch chosen on the\n"
    "  settings screen (press the SOLMIRA logo), the window's size, place and\n"
    "  full screen, and the last record chosen are kept in\n"
    "  $XDG_CONFIG_HOME/Solmira/solmira.conf (~/.config/Solmira/solmira.conf by\n"
    "  default). A new resampler is for the next record put on the deck. An option\n"
    "  given on the command line holds for that run only and is not saved.\n";

// The deck's keyboard, as --help and the manual page list it.
const char* const keyboardHelp =
    "\n"
    "Keyboard:\n"
    "  Space                         Start or stop the motor (on the deck or the\n"
    "                                scratch pad).\n"
    "  3, 4                          Choose 33 or 45 rpm.\n"
    "  R                             Switch repeat on or off.\n"
    "  Up, Down                      Raise or lower the pitch by 0.5 %.\n"
    "  0                             Put the pitch back to 0 (so does a double\n"
    "                                click on the fader's knob).\n"
    "  F1 ... F5                     Open the Wi-Fi, effects, records, deck or\n"
    "                                scratch screen.\n"
    "  Return, Escape                Answer the alert shown: Return presses its\n"
    "                                default (ringed) button, Escape its cancel\n"
    "                                button.\n"
    "  Ctrl+Q                        Quit, as closing the window does.\n"
    "  Each key acts as a touch on its control does: while the motor runs the\n"
    "  record list stays closed, and a control hidden by another screen does\n"
    "  not answer.\n";

// Text goes out in the locale's encoding, the same one the arguments are read in. The flush puts
// it out at once, whatever the program does next.
void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QString help(const QCommandLineParser& parser)
{
    // The parser takes the program's name from the application object,
    // which does not exist yet.
    QString text = parser.helpText();
    // Qt leaves this placeholder in the usage line while there is no application object to ask for
    // a name.
    text.replace(QStringLiteral("<executable_name>"), QStringLiteral("solmira"));
    return text + QString::fromLatin1(settingsHelp) + QString::fromLatin1(keyboardHelp);
}

// After a wrong argument: what is wrong in one line, then the usage line and
// where to find the rest.
CommandLineResult fail(const QString& message)
{
    // Goes to stderr, so that output redirected from stdout never holds a complaint. The 2 in the
    // result marks a wrong command line, as in refuseOutput; help and version give 0.
    print(stderr, QStringLiteral("solmira: %1\n"
                                 "Usage: solmira [options]\n"
                                 "Try 'solmira --help' for the options and the keyboard shortcuts.\n")
                      .arg(message));
    return CommandLineResult { false, 2, {} };
}

// The argument as typed that Qt names (without its dashes) as unknown.
QString typedArgument(const QStringList& arguments, const QString& unknownName)
{
    // The program's own path comes first and is skipped, as it could end in the same letters.
    for (const QString& argument : arguments.mid(1)) {
        // Only the part before "=" is compared and returned. For "-outptu=Speakers" Qt names
        // "outptu"; the argument's first part, "-outptu", ends with it and starts with a dash, so
        // the message quotes "-outptu" without the value.
        if (argument.section(QLatin1Char('='), 0, 0).endsWith(unknownName) && argument.startsWith(QLatin1Char('-')))
            return argument.section(QLatin1Char('='), 0, 0);
    }
    return QStringLiteral("--") + unknownName;
}

// Qt's own words for a failed parse, reworded to match the program's other
// messages.
QString parseError(const QCommandLineParser& parser, const QStringList& arguments, const Options& options)
{
    // An unknown option is reported before a missing value, and only the first one, to keep the
    // message to one line.
    if (!parser.unknownOptionNames().isEmpty())
        return QStringLiteral("unknown option '%1'").arg(typedArgument(arguments, parser.unknownOptionNames().first()));
    // Qt fails for want of a value only when the option is the last word, since otherwise it takes
    // the next word as the value. So looking at the last argument is enough here; readValues deals
    // with the swallowed word.
    for (const QCommandLineOption* option : { &options.transferAddress, &options.output, &options.latency, &options.resampler, &options.scratch }) {
        if (arguments.last() == QStringLiteral("--") + option->names().first())
            return missingValue(*option);
    }
    return parser.errorText();
}

// Four numbers of 0 to 255 with dots, as the server binds it: a name or
// a wrong number would only fail later, on the transfer screen.
bool isIPv4Address(const QString& text)
{
    in_addr address {};
    return inet_pton(AF_INET, text.toLocal8Bit().constData(), &address) == 1;
}

// The options whose values the program keeps between runs, one line each;
// each is saved under its long name, as the text the option takes.
const QCommandLineOption Options::* const remembered[] = { &Options::output, &Options::latency, &Options::resampler,
    &Options::scratch };

// The values of a parse that succeeded; the complaint when one is wrong.
std::optional<QString> readValues(const QCommandLineParser& parser, const Options& options, CommandLineOptions& into)
{
    // Qt takes the word after an option for its value even when it is the
    // next option: "--output --latency low" has lost --output's value.
    for (const QCommandLineOption* option : { &options.transferAddress, &options.output, &options.latency, &options.resampler,
                                              &options.scratch }) {
        // The test sees only the value, not how it was attached, so "--output=--x" is refused like
        // "--output --x".
        if (parser.isSet(*option) && parser.value(*option).startsWith(QStringLiteral("--")))
            return missingValue(*option);
    }
    // The program takes no plain words, so a stray one is an error rather than being passed over.
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
    // The option must be known to be set first: unset, its value is empty, which is no IPv4
    // address and would be refused on every ordinary run.
    if (parser.isSet(options.transferAddress) && !isIPv4Address(parser.value(options.transferAddress)))
        return QStringLiteral("--transfer-address takes an IPv4 address such as 192.168.1.20, not '%1'")
            .arg(parser.value(options.transferAddress));

    // From here fields are filled as the checks go on, so after a complaint `into` may be half
    // written; the callers then drop it.
    into.transferAddress = parser.value(options.transferAddress).toStdString();
    into.listOutputs = parser.isSet(options.listOutputs);
    into.output = parser.value(options.output).toStdString();
    // The match is exact, case included: "Low" is refused. Unset, the default makes this "low".
    const QString latency = parser.value(options.latency);
    if (latency == latencyLow)
        into.latency = LatencyMode::low;
    else if (latency == latencyStandard)
        into.latency = LatencyMode::standard;
    else
        return QStringLiteral("--latency takes 'standard' or 'low', not '%1'").arg(latency);
    const QString resampler = parser.value(options.resampler);
    if (resampler == resamplerSinc)
        into.resampler = ResamplerMode::sinc;
    else if (resampler == resamplerNearest)
        into.resampler = ResamplerMode::nearest;
    else
        return QStringLiteral("--resampler takes 'nearest' or 'sinc', not '%1'").arg(resampler);
    const QString scratch = parser.value(options.scratch);
    if (scratch == scratchVinyl)
        into.scratch = ScratchMode::vinyl;
    else if (scratch == scratchClassic)
        into.scratch = ScratchMode::classic;
    else
        return QStringLiteral("--scratch takes 'classic' or 'vinyl', not '%1'").arg(scratch);
    // No value means success, the reverse of parse(), which is why callers negate one of the two
    // when they test both.
    return std::nullopt;
}

// Name and value form one argument, so a saved output name with spaces, or one starting with a
// dash, stays attached to its option.
QString asArgument(const QCommandLineOption& option, const QString& value)
{
    return QStringLiteral("--%1=%2").arg(option.names().first(), value);
}

// Whether `value` is one that `choice` takes, as if typed after it.
bool takesValue(const QCommandLineOption Options::*choice, const QString& value)
{
    // A parser of its own keeps the trial from disturbing the answers of the one that holds the
    // real arguments. What is read is thrown away.
    QCommandLineParser parser;
    Options options;
    addOptions(parser, options);
    CommandLineOptions read;
    // readValues may be asked only after a parse that succeeded, hence the order.
    return parser.parse({ QStringLiteral("solmira"), asArgument(options.*choice, value) })
        && !readValues(parser, options, read);
}

// The arguments with the saved choices that they leave out put in front. A
// saved value no option takes is dropped, and the settings told so.
QStringList withSavedChoices(const QStringList& arguments, const QCommandLineParser& parser, const Options& options,
    SettingsFile& saved)
{
    // The parser skips the first entry as the program's name, so there must be one even when argc
    // is 0.
    QStringList merged { arguments.value(0, QStringLiteral("solmira")) };
    for (const QCommandLineOption Options::*choice : remembered) {
        const QCommandLineOption& option = options.*choice;
        const std::string name = option.names().first().toStdString();
        const std::optional<std::string> value = saved.value(name);
        if (parser.isSet(option) || !value)
            continue;
        // Each saved value is tried alone, so one bad entry costs only itself. A saved latency of
        // "medium" parses but draws a complaint from readValues; it is rejected and the run goes
        // on with "low", while a saved output is still used.
        if (takesValue(choice, QString::fromStdString(*value)))
            merged << asArgument(option, QString::fromStdString(*value));
        else
            saved.rejectValue(name);
    }
    // In front, the saved choices are still read as options when the typed arguments contain a
    // bare "--", after which Qt takes everything as plain words.
    return merged + arguments.mid(1);
}

}

// Without `saved` the arguments and the defaults alone decide. The saved settings are only
// consulted once the typed arguments have passed every check.
CommandLineResult parseCommandLine(int argc, char** argv, SettingsFile* saved)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);

    QCommandLineParser parser;
    Options options;
    addOptions(parser, options);
    if (!parser.parse(arguments))
        return fail(parseError(parser, arguments, options));
    // Asked before the values are checked, so "--help --latency medium" still shows the help. An
    // argument that fails to parse, such as an unknown option, has already ended the call. Help
    // wins when --version is given too.
    if (parser.isSet(options.help)) {
        print(stdout, help(parser));
        return CommandLineResult { false, 0, {} };
    }
    if (parser.isSet(options.version)) {
        print(stdout, QStringLiteral("solmira %1\n").arg(QStringLiteral(SOLMIRA_VERSION)));
        return CommandLineResult { false, 0, {} };
    }
    CommandLineResult result;
    if (const std::optional<QString> error = readValues(parser, options, result.options))
        return fail(*error);
    if (!saved)
        return result;
    // The first parser is still needed: it alone knows which options were typed. The second
    // reading sets every field again, so nothing of the first pass remains in the result.
    QCommandLineParser withSaved;
    Options savedOptions;
    addOptions(withSaved, savedOptions);
    // The arguments come after the saved choices, so they would win anyway;
    // a saved choice is left out where an argument sets it, all the same.
    if (!withSaved.parse(withSavedChoices(arguments, parser, options, *saved))
        || readValues(withSaved, savedOptions, result.options))
        return fail(parseError(withSaved, arguments, savedOptions));
    return result;
}

// The reverse of readValues: the word returned is one that --latency takes, so it can be saved and
// read back. The same holds for the two functions below.
std::string latencyName(LatencyMode mode)
{
    return (mode == LatencyMode::low ? latencyLow : latencyStandard).toStdString();
}

std::string resamplerName(ResamplerMode mode)
{
    return (mode == ResamplerMode::sinc ? resamplerSinc : resamplerNearest).toStdString();
}

std::string scratchName(ScratchMode mode)
{
    return (mode == ScratchMode::vinyl ? scratchVinyl : scratchClassic).toStdString();
}

int listOutputs(const std::vector<std::string>& outputs)
{
    // The notice goes to stderr and stdout stays empty, so a script reading the list sees no
    // names. An empty list still returns 0.
    if (outputs.empty())
        print(stderr, QStringLiteral("solmira: no sound output device was found\n"));
    // One bare name to a line, in the form that --output takes.
    for (const std::string& output : outputs)
        print(stdout, QString::fromStdString(output + "\n"));
    return 0;
}

int refuseOutput(const std::string& name, const std::vector<std::string>& outputs)
{
    // The name is filled in before more text is added, and each listed output into its own piece,
    // so a "%1" within a device's name is never taken for a place to fill.
    QString text = QStringLiteral("solmira: no sound output is called '%1'").arg(QString::fromStdString(name));
    if (outputs.empty())
        text += QStringLiteral(", and no sound output device was found\n");
    else
        text += QStringLiteral("; the outputs are:\n");
    for (const std::string& output : outputs)
        text += QStringLiteral("  %1\n").arg(QString::fromStdString(output));
    print(stderr, text);
    return 2;
}

}
