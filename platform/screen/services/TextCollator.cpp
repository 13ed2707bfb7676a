// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/TextCollator.h"

#include <QCollator>
#include <QLocale>
#include <QString>

namespace platform {

namespace {

// Qt's C locale compares code points, which puts every accented letter after
// "z" and numbers digit by digit; English uses the common Unicode order.
QLocale readersLocale(const QLocale& locale)
{
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

}

struct TextCollator::Native {
    explicit Native(const QLocale& locale)
        : collator(readersLocale(locale))
    {
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(true);
        // QCollator opens its collator on the first comparison of two
        // texts that are not empty; done here, the shared collator is only
        // read afterwards, from whichever thread.
        collator.compare(QStringLiteral("a"), QStringLiteral("b"));
    }
    QCollator collator;
};

TextCollator::TextCollator()
    : m_native(std::make_shared<const Native>(QLocale().collation()))
{
}

TextCollator::TextCollator(const std::string& localeName)
    : m_native(std::make_shared<const Native>(QLocale(QString::fromStdString(localeName))))
{
}

TextCollator::~TextCollator() = default;
TextCollator::TextCollator(const TextCollator&) = default;
TextCollator& TextCollator::operator=(const TextCollator&) = default;

int TextCollator::compare(std::string_view left, std::string_view right) const
{
    return m_native->collator.compare(QString::fromUtf8(left.data(), static_cast<qsizetype>(left.size())),
                                      QString::fromUtf8(right.data(), static_cast<qsizetype>(right.size())));
}

}
