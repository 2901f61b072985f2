#pragma once
#include <QMainWindow>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QAction;
class QMenu;

// The main window: a frame for the editor and the names window, with the menu that switches
// between them and ends the configurator.
class KWR : public QMainWindow {
    Q_OBJECT
public:
    explicit KWR(const QString& katalogProgramu);

    QMdiArea* obszar() const { return obszar_; }
    // Adds a child window; it stays hidden until shown and is never destroyed.
    void dodajOkno(QMdiSubWindow* okno);
    void pokazOkno(QMdiSubWindow* okno);
    // The outcome of the last conversation with the central (or of the last file the program
    // wrote for the user), in view until the next one starts: the status line of the editor is
    // the poll's, and it rewrites it every second. A failure stands out.
    void pokazWynik(const QString& tekst, bool niepowodzenie = false);
    QLabel* OstatniWynik = nullptr;

    QAction* MenuKonfiguracja = nullptr;
    QAction* MenuNazwy = nullptr;
    QAction* MenuKoniec = nullptr;
    // Tools beyond the central's own settings, after the three commands.
    QMenu* MenuNarzedzia = nullptr;
    QAction* MenuPortSzeregowy = nullptr;
    QAction* MenuPorownajZCentrala = nullptr; // on while the last poll found the download mode
    QAction* MenuPorownajZPlikiem = nullptr;
    QAction* MenuDziennik = nullptr;
    // The report as a document: on screen, and into a PDF file.
    QAction* MenuPodgladRaportu = nullptr;
    QAction* MenuRaportPdf = nullptr;
    QAction* MenuCentralaPokazowa = nullptr; // the demo central's window
    // The line, frame by frame.
    QAction* MenuPodgladLacza = nullptr;

signals:
    void koniec(); // "&Koniec Programu" or the window closed by any means

protected:
    void closeEvent(QCloseEvent* zdarzenie) override;

private:
    QMdiArea* obszar_;
};
