#ifndef MANUALBROWSER_H
#define MANUALBROWSER_H

// The text browser of the help window: it shows the Markdown manual from the resources and gives
// the loaded document its heading anchors before it scrolls to the address's section, so that
// "qrc:/manual/manual.md#the-disk-page" opens at "The Disk page" and the manual's own links and
// Back/Forward move between sections.

#include <QTextBrowser>

class ManualBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit ManualBrowser(QWidget *parent = nullptr);

    // The manual in the program's resources in the language ("en", "de"), the English one for a
    // language it has no translation in.
    static QUrl manualAddress(const QString &language, const QString &anchor = QString());

protected:
    void doSetSource(const QUrl &address, QTextDocument::ResourceType type) override;
};

#endif // MANUALBROWSER_H
