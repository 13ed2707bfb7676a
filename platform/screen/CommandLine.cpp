// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>

namespace platform {

namespace {

// Turns the program's arguments into options, or prints a text and returns the exit code to end
// with. parseCommandLine() runs its checks in a fixed order and the first that applies decides:
// parse errors, help, version, lost values, stray words, then the address and the latency. Help
// and version go to stdout with code 0; wrong arguments go through fail() to stderr with code 2.
// listOutputs() and refuseOutput() print the device names they are given and return an exit code.
const QString latencyStandard = QStringLiteral("standard");
const QString latencyLow = QStringLiteral("low");

// The same option objects are added to the parser and later used to query it, so each name is
// spelled only once.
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
    // The default value makes parser.value() return "standard" when the option is not given, so
    // the latency check needs no isSet().
    QCommandLineOption latency { QStringLiteral("latency"),
                                 QStringLiteral("'low' for short sound buffers when scratching; 'standard' by default."),
                                 QStringLiteral("MODE"), latencyStandard };
};

QString missingValue(const QCommandLineOption& option)
{
    // For the output option this reads "--output needs a value (NAME)".
    return QStringLiteral("--%1 needs a value (%2)").arg(option.names().first(), option.valueName());
}

void addOptions(QCommandLineParser& parser, const Options& options)
{
    parser.setApplicationDescription(QStringLiteral("Solmira, a virtual turntable."));
    // A word after a single dash is read as one long option, so -output means --output and not a
    // row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QCommandLineOption* option : { &options.help, &options.version, &options.transferAddress,
                                              &options.listOutputs, &options.output, &options.latency })
        parser.addOption(*option);
}

// The deck's keyboard, as --help and the manual page list it.
const char* const keyboardHelp =
    "\n"
    "Keyboard:\n"
    "  Space                         Start or stop the motor.\n"
    "  3, 4                          Choose 33 or 45 rpm.\n"
    "  R                             Switch repeat on or off.\n"
    "  Up, Down                      Raise or lower the pitch by 0.5 %.\n"
    "  0                             Put the pitch back to 0 (so does a double\n"
    "                                click on the fader's knob).\n"
    "  F1 ... F5                     Open the Wi-Fi, effects, records, deck or\n"
    "                                scratch screen.\n"
    "  Each key acts as a touch on its control does: while the motor runs the\n"
    "  record list stays closed, and a control hidden by another screen does\n"
    "  not answer.\n";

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
    text.replace(QStringLiteral("<executable_name>"), QStringLiteral("solmira"));
    return text + QString::fromLatin1(keyboardHelp);
}

// After a wrong argument: what is wrong in one line, then the usage line and
// where to find the rest.
CommandLineResult fail(const QString& message)
{
    print(stderr, QStringLiteral("solmira: %1\n"
                                 "Usage: solmira [options]\n"
                                 "Try 'solmira --help' for the options and the keyboard shortcuts.\n")
                      .arg(message));
    return CommandLineResult { false, 2, {} };
}

// The argument as typed that Qt names (without its dashes) as unknown.
QString typedArgument(const QStringList& arguments, const QString& unknownName)
{
    for (const QString& argument : arguments.mid(1)) {
        // Anything from '=' on is cut off before comparing, so a value cannot match by chance. For
        // "--colour=red" Qt names "colour" and this returns "--colour", with the dashes as typed.
        if (argument.section(QLatin1Char('='), 0, 0).endsWith(unknownName) && argument.startsWith(QLatin1Char('-')))
            return argument.section(QLatin1Char('='), 0, 0);
    }
    return QStringLiteral("--") + unknownName;
}

// Qt's own words for a failed parse, reworded to match the program's other
// messages.
QString parseError(const QCommandLineParser& parser, const QStringList& arguments, const Options& options)
{
    if (!parser.unknownOptionNames().isEmpty())
        return QStringLiteral("unknown option '%1'").arg(typedArgument(arguments, parser.unknownOptionNames().first()));
    // Qt takes the following word as the value, so only an option at the very end can fail to
    // parse for want of one: "solmira --output" ends up here.
    for (const QCommandLineOption* option : { &options.transferAddress, &options.output, &options.latency }) {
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

}

CommandLineResult parseCommandLine(int argc, char** argv)
{
    QStringList arguments;
    // The program's name stays in as the first entry, since the parser skips that one.
    for (int index = 0; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);

    QCommandLineParser parser;
    Options options;
    addOptions(parser, options);
    // parse() only reports failure, where process() would print Qt's own message and exit.
    if (!parser.parse(arguments))
        return fail(parseError(parser, arguments, options));
    // Help comes after the parse but before the values are checked: an unknown option beside
    // --help still fails, while "--help --latency fast" shows the help.
    if (parser.isSet(options.help)) {
        print(stdout, help(parser));
        return CommandLineResult { false, 0, {} };
    }
    if (parser.isSet(options.version)) {
        print(stdout, QStringLiteral("solmira %1\n").arg(QStringLiteral(SOLMIRA_VERSION)));
        return CommandLineResult { false, 0, {} };
    }
    // Qt takes the word after an option for its value even when it is the
    // next option: "--output --latency low" has lost --output's value.
    for (const QCommandLineOption* option : { &options.transferAddress, &options.output, &options.latency }) {
        // The test also refuses a value written with '=' that starts with two dashes; a single
        // dash passes.
        if (parser.isSet(*option) && parser.value(*option).startsWith(QStringLiteral("--")))
            return fail(missingValue(*option));
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    // isSet() is needed because an option not given has an empty value, which is no address and
    // would be refused.
    if (parser.isSet(options.transferAddress) && !isIPv4Address(parser.value(options.transferAddress)))
        return fail(QStringLiteral("--transfer-address takes an IPv4 address such as 192.168.1.20, not '%1'")
                        .arg(parser.value(options.transferAddress)));

    CommandLineResult result;
    result.options.transferAddress = parser.value(options.transferAddress).toStdString();
    result.options.listOutputs = parser.isSet(options.listOutputs);
    result.options.output = parser.value(options.output).toStdString();
    const QString latency = parser.value(options.latency);
    // For "standard" the result keeps the default latency it was made with. Any other word drops
    // the result filled so far and fails.
    if (latency == latencyLow)
        result.options.latency = LatencyMode::low;
    else if (latency != latencyStandard)
        return fail(QStringLiteral("--latency takes 'standard' or 'low', not '%1'").arg(latency));
    return result;
}

int listOutputs(const std::vector<std::string>& outputs)
{
    // The notice goes to stderr, so stdout carries nothing but device names, one to a line.
    // Finding no device still returns 0.
    if (outputs.empty())
        print(stderr, QStringLiteral("solmira: no sound output device was found\n"));
    for (const std::string& output : outputs)
        print(stdout, QString::fromStdString(output + "\n"));
    return 0;
}

int refuseOutput(const std::string& name, const std::vector<std::string>& outputs)
{
    QString text = QStringLiteral("solmira: no sound output is called '%1'").arg(QString::fromStdString(name));
    if (outputs.empty())
        text += QStringLiteral(", and no sound output device was found\n");
    else
        text += QStringLiteral("; the outputs are:\n");
    // Each name is put into its own small string before it is appended, so a "%1" within a device
    // name is not taken for a placeholder.
    for (const std::string& output : outputs)
        text += QStringLiteral("  %1\n").arg(QString::fromStdString(output));
    print(stderr, text);
    // The same exit code as fail() gives for a wrong argument.
    return 2;
}

}
