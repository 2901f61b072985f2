#pragma once
#include "model/Dialogi.h"

class QDialog;
class QWidget;

// The real dialogs: Qt's message boxes, input dialog and file dialogs.
class DialogiQt : public Dialogi {
public:
    explicit DialogiQt(QWidget* rodzic = nullptr) : rodzic_(rodzic) {}
    // The window the dialogs belong to and open in front of.
    void ustawRodzica(QWidget* rodzic) { rodzic_ = rodzic; }
    QWidget* rodzic() const { return rodzic_; }

    Odpowiedz Komunikat(const QString& tekst, bool okIAnuluj = false) override;
    bool PodajTekst(const QString& pytanie, const QString& tytul, const QString& propozycja,
                    QString& odpowiedz) override;
    bool Wybierz(const QString& pytanie, const QString& tytul, const QStringList& pozycje,
                 int& wybor) override;
    bool PlikDoOdczytu(const OpisDialoguPliku& opis, QString& sciezka) override;
    bool PlikDoZapisu(const OpisDialoguPliku& opis, QString& sciezka) override;
    void PytanieBezCzekania(const QString& tekst,
                            std::function<void(Odpowiedz)> odpowiedz) override;

    // "Zapis ustawień (*.kwr)|*.kwr" as a Qt name filter.
    static QString FiltrQt(const QString& filtr);

private:
    void przedOkno(QDialog& okno) const;
    int wykonaj(QDialog& okno) const;
    bool wybierzPlik(const OpisDialoguPliku& opis, bool zapis, QString& sciezka);
    QWidget* rodzic_;
};
