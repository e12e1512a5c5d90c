#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

namespace ordivo {

// The icons of application files a view shows, asked of the platform once
// per path for as long as the view lives (a lookup reads the file).
class FileIcons {
  public:
    // The file's icon, or the "app.dashed" symbol when it has none.
    QIcon icon(const QString& path);

  private:
    QHash<QString, QIcon> icons_;
};

}  // namespace ordivo
