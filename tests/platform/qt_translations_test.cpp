// Qt's own dialogs speak Chinese once Qt's translation is installed (scripts/deps
// installs it), and a program folder or machine without it keeps English quietly.
#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// Removes what the test installed, so that later tests see Qt's English.
struct TranslatorsRemoved {
    // Only translators parented directly to the application object are found; each is removed from
    // the application before it is deleted.
    ~TranslatorsRemoved()
    {
        for (QTranslator *translator : qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
};

bool HasChinese(const QString &text)
{
    // True if any character lies in the CJK Unified Ideographs block, U+4E00 to U+9FFF.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff; });
}

QString CancelText()
{
    // A real button box is built so the Cancel text goes through Qt's translation of its standard
    // buttons.
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

TEST(QtTranslationsTest, QtsDialogsSpeakChineseAndAMissingTranslationKeepsEnglish)
{
    // Declared first so the translators are removed on every exit from the test, a failed ASSERT
    // included.
    const TranslatorsRemoved removed;
    QTemporaryDir empty;
    // The empty folder holds no translation files, so installation reports failure and Qt stays in
    // English.
    EXPECT_FALSE(platform::installQtTranslations(empty.path()));
    EXPECT_FALSE(HasChinese(CancelText())) << qPrintable(CancelText());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Files of type:"), QStringLiteral("Files of type:"));

    ASSERT_TRUE(platform::installQtTranslations()) << "qt6-translations-l10n is installed by scripts/deps";
    EXPECT_TRUE(CancelText().contains(QStringLiteral("取消"))) << qPrintable(CancelText());
    const std::pair<const char *, const char *> texts[] = {
        {"QFileDialog", "Files of type:"}, {"QPrintDialog", "Print to File (PDF)"}, {"QColorDialog", "&Basic colors"}};
    // A text counts as translated only if it differs from its source and contains Chinese
    // characters.
    for (const auto &[context, text] : texts) {
        const QString translated = QCoreApplication::translate(context, text);
        EXPECT_NE(translated, QString::fromLatin1(text)) << context;
        EXPECT_TRUE(HasChinese(translated)) << qPrintable(translated);
    }
}

} // namespace
