#pragma once
#include "model/Dialogi.h"

class QWidget;

// The real dialogs: Qt's message boxes, input dialog and file dialogs.
class DialogiQt : public Dialogi {
public:
    explicit DialogiQt(QWidget* rodzic = nullptr) : rodzic_(rodzic) {}
    void ustawRodzica(QWidget* rodzic) { rodzic_ = rodzic; }

    Odpowiedz Komunikat(const QString& tekst, bool okIAnuluj = false) override;
    bool PodajTekst(const QString& pytanie, const QString& tytul, const QString& propozycja,
                    QString& odpowiedz) override;
    bool PlikDoOdczytu(const OpisDialoguPliku& opis, QString& sciezka) override;
    bool PlikDoZapisu(const OpisDialoguPliku& opis, QString& sciezka) override;

    // "Zapis ustawień (*.kwr)|*.kwr" as a Qt name filter.
    static QString FiltrQt(const QString& filtr);

private:
    QWidget* rodzic_;
};
