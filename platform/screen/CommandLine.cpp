#include "platform/screen/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace platform {

namespace {

const QString latencyStandard = QStringLiteral("standard");
const QString latencyLow = QStringLiteral("low");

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
    QCommandLineOption latency { QStringLiteral("latency"),
                                 QStringLiteral("'low' for short sound buffers when scratching; 'standard' by default."),
                                 QStringLiteral("MODE"), latencyStandard };
};

void addOptions(QCommandLineParser& parser, const Options& options)
{
    parser.setApplicationDescription(QStringLiteral("Solmira, a virtual turntable."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QCommandLineOption* option : { &options.help, &options.version, &options.transferAddress,
                                              &options.listOutputs, &options.output, &options.latency })
        parser.addOption(*option);
}

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QString usage(const QCommandLineParser& parser)
{
    // The parser takes the program's name from the application object,
    // which does not exist yet.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QStringLiteral("solmira"));
    return text;
}

CommandLineResult fail(const QCommandLineParser& parser, const QString& message)
{
    print(stderr, QStringLiteral("solmira: %1\n").arg(message) + usage(parser));
    return CommandLineResult { false, 2, {} };
}

}

CommandLineResult parseCommandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);

    QCommandLineParser parser;
    Options options;
    addOptions(parser, options);
    if (!parser.parse(arguments))
        return fail(parser, parser.errorText());
    if (parser.isSet(options.help)) {
        print(stdout, usage(parser));
        return CommandLineResult { false, 0, {} };
    }
    if (parser.isSet(options.version)) {
        print(stdout, QStringLiteral("solmira %1\n").arg(QStringLiteral(SOLMIRA_VERSION)));
        return CommandLineResult { false, 0, {} };
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(parser, QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    CommandLineResult result;
    result.options.transferAddress = parser.value(options.transferAddress).toStdString();
    result.options.listOutputs = parser.isSet(options.listOutputs);
    result.options.output = parser.value(options.output).toStdString();
    const QString latency = parser.value(options.latency);
    if (latency == latencyLow)
        result.options.latency = LatencyMode::low;
    else if (latency != latencyStandard)
        return fail(parser, QStringLiteral("--latency takes 'standard' or 'low', not '%1'").arg(latency));
    return result;
}

}
