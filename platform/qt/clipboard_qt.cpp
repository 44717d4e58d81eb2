#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "platform/clipboard.h"

namespace platform {

void ClipboardSetText(std::string_view text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string ClipboardText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? clipboard->text().toStdString() : std::string{};
}

}  // namespace platform
