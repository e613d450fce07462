#pragma once
// The one-line notice under a main window's header while the run saves nothing:
// the store file korvid must not write over, and why. It has no buttons: it
// stays for the whole run, because every change of the run is lost.

#include <QWidget>
#include <optional>

#include "model/store_file.h"
#include "theme/theme.h"

namespace korvid {

class ElidedLabel;
class IconView;

class StoreNotice : public QWidget {
    Q_OBJECT
public:
    explicit StoreNotice(QWidget* parent = nullptr);
    // Shows the notice for `block`, or hides it when saving works.
    void set(const std::optional<SaveBlock>& block, const Theme& theme);
    // The whole sentence shown: the lead, then the file and the reason.
    QString text() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconView* icon_;
    ElidedLabel* title_;
    ElidedLabel* detail_;
    Theme theme_;
};

}  // namespace korvid
