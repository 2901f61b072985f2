#pragma once
#include <QPixmap>
#include <QWidget>

// The splash: black, borderless, over the whole screen, with the start picture in its middle.
class FStart : public QWidget {
    Q_OBJECT
public:
    explicit FStart(const QString& katalogProgramu);
    bool maObraz() const { return !obraz_.isNull(); }

protected:
    void paintEvent(QPaintEvent* zdarzenie) override;

private:
    QPixmap obraz_;
};
