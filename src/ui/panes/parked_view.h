#pragma once
// The parked view (instead of the terminals while the window's active
// workspace is parked) and the update banner (a 40 px strip under the header
// while an update is offered, downloading or failed).

#include <QScrollArea>
#include <QWidget>
#include <map>
#include <string>

#include "model/store_data.h"
#include "state/update_state.h"
#include "theme/theme.h"
#include "ui/parts/controls.h"

class QLabel;

namespace korvid {

class AppState;
class IconView;
class ElidedLabel;

// "Launch {n} terminals": the accent button of the parked view.
class LaunchButton : public Clickable {
    Q_OBJECT
public:
    explicit LaunchButton(QWidget* parent = nullptr);
    void set(std::size_t pane_count, const Theme& theme, ClickHandler on_click);
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconView* icon_;
    ElidedLabel* label_;
    Hsla background_;
};

class ParkedView : public QScrollArea {
    Q_OBJECT
public:
    explicit ParkedView(QWidget* parent = nullptr);
    void set(const Workspace& workspace, const std::map<std::string, std::string>& pane_folders,
             const Theme& theme, AppState& state);

private:
    void rebuild_rows(const Workspace& workspace, const std::map<std::string, std::string>& pane_folders,
                      const Theme& theme, AppState& state);

    QWidget* content_;
    QLabel* title_;
    QLabel* explanation_;
    LaunchButton* launch_;
    QWidget* list_;
    std::string rows_key_;
};

class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBanner(QWidget* parent = nullptr);
    // Shows the banner for the status, or hides it when the status has none.
    // "Download" is offered only where it does something (route Install or ProductPage).
    void set(const UpdateStatus& status, UpdateRoute route, const Theme& theme, AppState& state);
    QString text() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ElidedLabel* text_;
    Button* now_;
    Button* later_;
    Button* dismiss_;
    Theme theme_;
};

}  // namespace korvid
