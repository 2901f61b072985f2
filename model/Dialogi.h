#pragma once
// The one seam through which the configurator asks the user something: message boxes, the text
// input dialog and the open and save dialogs. The windows supply the real dialogs; tests supply
// scripted answers, so no test ever waits on a modal window.

#include <QString>
#include <QStringList>
#include <functional>

enum class Odpowiedz { Ok, Anuluj };

struct OpisDialoguPliku {
    QString katalog; // initial folder
    QString filtr;   // e.g. "Zapis ustawień (*.kwr)|*.kwr"
    QString nazwa;   // proposed file name, may be empty
};

class Dialogi {
public:
    virtual ~Dialogi() = default;
    // A message box with an OK button, or with OK and Cancel when okIAnuluj is set.
    virtual Odpowiedz Komunikat(const QString& tekst, bool okIAnuluj = false) = 0;
    // A text input dialog; false when the user cancelled.
    virtual bool PodajTekst(const QString& pytanie, const QString& tytul, const QString& propozycja,
                            QString& odpowiedz) = 0;
    // A choice of one of the items (a list the user picks from, nothing typed); false when the
    // user cancelled, otherwise the index chosen.
    virtual bool Wybierz(const QString& pytanie, const QString& tytul, const QStringList& pozycje,
                         int& wybor) = 0;
    // Open and save dialogs; false when the user cancelled, otherwise the chosen path.
    virtual bool PlikDoOdczytu(const OpisDialoguPliku& opis, QString& sciezka) = 0;
    virtual bool PlikDoZapisu(const OpisDialoguPliku& opis, QString& sciezka) = 0;
    // A question with Yes and No that does not hold the caller up: it returns at once, the
    // answer comes later through odpowiedz (Ok for Yes). For questions asked while the line is
    // talking, which a modal box would stall.
    virtual void PytanieBezCzekania(const QString& tekst,
                                    std::function<void(Odpowiedz)> odpowiedz) = 0;
};
