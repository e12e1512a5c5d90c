/*
 * Stands in for tmux in a test and keeps its state as files in a temporary folder that goes away
 * with the object. The setters rewrite the answer files, the script reads them afresh at each
 * call, and calls() reads back the log the script appends to. Answers can therefore change between
 * calls without writing the script again.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace ordivo::test {

// A tmux stand-in: a shell script that appends its arguments, one call per
// line, to a file, answers the pane count and the pane folder from files
// the test writes, and exits 0.
class FakeTmux {
  public:
    FakeTmux() {
        write(u"panes"_qs, QStringLiteral("1\n"));
        write(u"folder"_qs, QString());
        // The fifth argument picks the answer: with `display-message -p -t x '#{window_panes}'` it
        // is the format, so the pane count is printed. No other subcommand prints anything.
        const QString script = QStringLiteral(
                                   "#!/bin/sh\n"
                                   "echo \"$*\" >> '%1/calls'\n"
                                   "if [ \"$1\" = display-message ]; then\n"
                                   "  case \"$5\" in\n"
                                   "    '#{window_panes}') cat '%1/panes' ;;\n"
                                   "    *) cat '%1/folder' ;;\n"
                                   "  esac\n"
                                   "fi\n")
                                   .arg(dir_.path());
        write(u"tmux"_qs, script);
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path() const { return dir_.filePath(QStringLiteral("tmux")); }
    void setPanes(int panes) { write(u"panes"_qs, QStringLiteral(" %1\n").arg(panes)); }
    void setFolder(const QString& folder) { write(u"folder"_qs, folder + QLatin1Char('\n')); }
    void clear() { QFile::remove(dir_.filePath(QStringLiteral("calls"))); }
    QStringList calls() const {
        QFile file(dir_.filePath(QStringLiteral("calls")));
        // The log is missing until the first call and after clear(), which means no calls.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

  private:
    void write(const QString& name, const QString& text) {
        QFile file(dir_.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
    }
    QTemporaryDir dir_;
};

}  // namespace ordivo::test
