#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace ordivo {

// The captures being edited in the user's image editor. Each edit works on
// a temporary copy of its own capture, so that an editor never sees a file
// we rewrite, and writes the copy back over that capture whenever it
// changes: when the editor process ends and whenever the copy's folder
// changes (an editor that saves while it stays open, or an opener that hands
// the picture to an application and exits at once). An edit stays until its
// editor ends without having started another program to do the work, or
// until the platform context goes.
class MarkupEdits final : public QObject {
    Q_OBJECT
  public:
    // The instance of the current platform context.
    static MarkupEdits& shared();

    explicit MarkupEdits(QObject* parent = nullptr);
    ~MarkupEdits() override;

    // Opens the capture in the editor ("image-editor" in the tools table).
    void edit(const QString& capture);
    // The captures whose edits are still followed.
    QStringList editing() const;

  private:
    struct Edit;
    bool start(Edit& edit);
    void check(Edit& edit);
    void ended(Edit* edit, int code, bool crashed);
    void drop(Edit* edit);

    std::vector<std::unique_ptr<Edit>> edits_;
};

}  // namespace ordivo
