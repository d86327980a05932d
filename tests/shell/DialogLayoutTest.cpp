#include "core/MainForm.h"
#include "notify/SecretStore.h"
#include "settings/SettingsStore.h"
#include "settings/WebAccessSettings.h"
#include "shell/AboutDialog.h"
#include "shell/NotificationsDialog.h"
#include "shell/ScheduleDialog.h"
#include "shell/SearchSourcesDialog.h"
#include "shell/WebAccessDialog.h"
#include "support/TestFolders.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTextDocument>
#include <functional>
#include <memory>

using namespace qv;

namespace {

// Stands in for systemctl: answers is-system-running with $SYSTEMCTL_STATE.
const char StandInSystemctl[] = R"(#!/bin/sh
if [ "$2" = is-system-running ]; then
    echo "$SYSTEMCTL_STATE"
    [ "$SYSTEMCTL_STATE" = running ]
fi
)";

QString nameOf(const QWidget* widget)
{
    const QString name = widget->objectName().isEmpty() ? QString() : QLatin1Char(' ') + widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) + name;
}

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Whether a line edit shows the whole of `text` in the room its frame leaves.
bool fitsInLineEdit(const QLineEdit* edit, const QString& text)
{
    const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const QMargins margins = edit->textMargins();
    const int room =
        edit->width() - 2 * frame - margins.left() - margins.right() - 4; // the edit's own margin
    return edit->fontMetrics().horizontalAdvance(text) <= room;
}

// What of one widget is cut: "" when nothing.
QString cutOf(const QWidget* widget)
{
    const QSize size = widget->size();
    auto below = [&](const QSize& wanted, const char* what) {
        return size.width() < wanted.width() || size.height() < wanted.height()
                   ? QStringLiteral("%1 is %2, below its %3 %4")
                         .arg(nameOf(widget), sizeText(size), QLatin1String(what), sizeText(wanted))
                   : QString();
    };
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty()) {
            return {};
        }
        if (!label->wordWrap()) {
            return below(label->sizeHint(), "size hint");
        }
        const int needed = label->heightForWidth(size.width());
        if (size.width() < label->minimumSizeHint().width() || size.height() < needed) {
            return QStringLiteral("%1 \"%2\" is %3, needs %4 in height")
                .arg(nameOf(widget), label->text().left(40), sizeText(size))
                .arg(needed);
        }
        return {};
    }
    if (qobject_cast<const QAbstractButton*>(widget)) {
        return below(widget->sizeHint(), "size hint");
    }
    if (qobject_cast<const QGroupBox*>(widget)) {
        return below(widget->minimumSizeHint(), "smallest size");
    }
    if (qobject_cast<const QComboBox*>(widget)) {
        return below(widget->sizeHint(), "size hint");
    }
    if (qobject_cast<const QAbstractSpinBox*>(widget)) {
        const auto* edit = widget->findChild<QLineEdit*>();
        return edit && !fitsInLineEdit(edit, edit->displayText())
                   ? QStringLiteral("%1 shows \"%2\" cut").arg(nameOf(widget), edit->displayText())
                   : below(QSize(0, widget->minimumSizeHint().height()), "height");
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        if (qobject_cast<const QAbstractSpinBox*>(edit->parentWidget())) {
            return {};
        }
        if (edit->text().isEmpty() && !fitsInLineEdit(edit, edit->placeholderText())) {
            return QStringLiteral("%1 shows its hint \"%2\" cut")
                .arg(nameOf(widget), edit->placeholderText());
        }
        return below(QSize(0, edit->minimumSizeHint().height()), "height");
    }
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
        // Its first lines (up to three) in sight, beside any scroll bar.
        const int lines = qBound(1, edit->document()->blockCount(), 3);
        const int needed =
            lines * edit->fontMetrics().lineSpacing() + 2 * int(edit->document()->documentMargin());
        return edit->viewport()->height() < needed ? QStringLiteral("%1 shows %2 of its %3 lines' %4 pixels")
                                                         .arg(nameOf(widget))
                                                         .arg(edit->viewport()->height())
                                                         .arg(lines)
                                                         .arg(needed)
                                                   : QString();
    }
    return {};
}

bool insideScrollArea(const QWidget* widget, const QWidget& dialog)
{
    for (const QWidget* above = widget->parentWidget(); above && above != &dialog;
         above = above->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(above)) {
            return true;
        }
    }
    return false;
}

bool isLabelButtonBoxOrEntry(const QWidget* widget)
{
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

// Every label, button, box and entry of the shown dialog that is cut: by
// less room than it asks for, or by the dialog's edge.
QStringList cutWidgets(const QWidget& dialog)
{
    QStringList cut;
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&dialog) || !isLabelButtonBoxOrEntry(widget) ||
            insideScrollArea(widget, dialog)) {
            continue;
        }
        const QString problem = cutOf(widget);
        const QRect placed(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
        if (!problem.isEmpty()) {
            cut << problem;
        } else if (!dialog.rect().contains(placed)) {
            cut << QStringLiteral("%1 reaches past the dialog's edge").arg(nameOf(widget));
        }
    }
    return cut;
}

} // namespace

// Every Tools dialog and the About box, in each state a user can bring it
// to, at the size it opens with, in the default font and one half as large
// again: no label, button, box or entry gets less room than it needs.
class DialogLayoutTest : public QObject
{
    Q_OBJECT

    using Opener = std::function<QDialog*(QWidget& parent)>;

    std::unique_ptr<test::TestFolders> m_folders;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<SecretStore> m_secrets;
    MainForm m_form;
    QFont m_defaultFont;
    QByteArray m_path;

    void setUpStandIns()
    {
        const QString standIns = m_folders->work() + QStringLiteral("/stand-ins");
        QVERIFY(QDir().mkpath(standIns));
        QFile script(standIns + QStringLiteral("/systemctl"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(StandInSystemctl);
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        qputenv("PATH", standIns.toLocal8Bit() + ':' + m_path);
    }

    QDialog* schedule(QWidget& parent, const char* userManager)
    {
        qputenv("SYSTEMCTL_STATE", userManager);
        return new ScheduleDialog(QStringLiteral("/usr/local/bin/quorvane"),
                                  QStringLiteral("/home/pat/.local/share/Quorvane"), &parent);
    }

    QDialog* webAccess(QWidget& parent, bool modernStored)
    {
        WebAccessSettings settings;
        settings.modernWeb = modernStored;
        saveWebAccess(*m_store, settings);
        return new WebAccessDialog(*m_store, &parent);
    }

    // What a user does in the shown dialog to bring it to the row's state.
    static void bringToState(QDialog& dialog, const QString& state)
    {
        if (state.contains(QLatin1String("applied"))) {
            dialog.findChild<QRadioButton*>(QStringLiteral("scheduleDaily"))->setChecked(true);
            dialog.findChild<QPushButton*>(QStringLiteral("scheduleApply"))->click();
        }
        if (state.contains(QLatin1String("ticked"))) {
            dialog.findChild<QCheckBox*>(QStringLiteral("modernWebCheck"))->setChecked(true);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        m_defaultFont = QApplication::font();
        m_path = qgetenv("PATH");
    }

    void init()
    {
        m_folders = std::make_unique<test::TestFolders>();
        m_store = std::make_unique<SettingsStore>();
        m_secrets = std::make_unique<SecretStore>();
        setUpStandIns();
    }

    void cleanup()
    {
        QApplication::setFont(m_defaultFont);
        qputenv("PATH", m_path);
        qunsetenv("SYSTEMCTL_STATE");
        m_secrets.reset();
        m_store.reset();
        m_folders.reset();
    }

    void nothingIsCut_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<double>("scale");
        const QStringList dialogs = {
            "Schedule",
            "Schedule, applied",
            "Schedule, applied with no user manager",
            "Web Access",
            "Web Access, modern web ticked",
            "Web Access, modern web stored",
            "Notifications",
            "Notifications, URLs kept",
            "Search Sources",
            "About",
        };
        for (const QString& dialog : dialogs) {
            for (const double scale : {1.0, 1.5}) {
                QTest::addRow("%s, font x%.1f", qPrintable(dialog), scale) << dialog << scale;
            }
        }
    }

    void nothingIsCut()
    {
        QFETCH(QString, dialog);
        QFETCH(double, scale);
        QFont font = m_defaultFont;
        font.setPointSizeF(m_defaultFont.pointSizeF() * scale);
        QApplication::setFont(font);
        if (dialog == QLatin1String("Notifications, URLs kept")) {
            QCOMPARE(m_secrets
                         ->setAppriseUrls({QStringLiteral("tgram://123456:AAH-bot-token/987"),
                                           QStringLiteral("json://hooks.example.org/s3cr3t"),
                                           QStringLiteral("mailtos://user:pass@mail.example.org")})
                         .failure,
                     QString());
        }
        const QHash<QString, Opener> openers = {
            {"Schedule", [&](QWidget& p) { return schedule(p, "running"); }},
            {"Schedule, applied", [&](QWidget& p) { return schedule(p, "running"); }},
            {"Schedule, applied with no user manager", [&](QWidget& p) { return schedule(p, "offline"); }},
            {"Web Access", [&](QWidget& p) { return webAccess(p, false); }},
            {"Web Access, modern web ticked", [&](QWidget& p) { return webAccess(p, false); }},
            {"Web Access, modern web stored", [&](QWidget& p) { return webAccess(p, true); }},
            {"Notifications", [&](QWidget& p) { return new NotificationsDialog(*m_store, *m_secrets, &p); }},
            {"Notifications, URLs kept",
             [&](QWidget& p) { return new NotificationsDialog(*m_store, *m_secrets, &p); }},
            {"Search Sources", [&](QWidget& p) { return new SearchSourcesDialog(*m_store, m_form, &p); }},
            {"About", [&](QWidget& p) { return new AboutDialog(&p); }},
        };
        QWidget window;
        window.resize(800, 600);
        window.show();
        QDialog* shown = openers.value(dialog)(window);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        bringToState(*shown, dialog);
        QTest::qWait(50); // the layouts' posted requests
        const QStringList cut = cutWidgets(*shown);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("at %1: ").arg(sizeText(shown->size())) +
                                           cut.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(DialogLayoutTest)
#include "DialogLayoutTest.moc"
