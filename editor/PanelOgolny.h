#pragma once
// The general-settings panel: the other settings, the numeric fields with their shared spinner,
// and the line definitions of the selected zone.

#include "editor/PoleLiczbowe.h"
#include "editor/Przelacznik.h"

#include <QFrame>
#include <array>

class QLabel;
struct Konfiguracja;
struct CzasAlarmu;

class PanelOgolny : public QFrame {
    Q_OBJECT
  public:
    PanelOgolny(Konfiguracja& model, QWidget* rodzic);

    // The spinner serves the field from now on, with the field's range; the number and the model
    // stay as they are.
    void przylacz(PoleLiczbowe* pole);
    // The spinner serves no field and is hidden.
    void OdlaczUpDown();
    PoleLiczbowe* przylaczone() const { return przylaczone_; }

    // The zone whose line definitions the switches show: the number in TNumStref.
    int wybranaStrefa() const { return TNumStref->liczba(); }
    // Sets DefLinii(0..7) from the selected zone's line-definition byte.
    void PokazDefinicjeLinii();
    // "Kody współzależne" or "Kody normalne", as the interdependent-codes switch stands.
    void PokazPodpisKodow();
    // A module label was clicked: its zone is selected and named beside the codes switch.
    void WybierzStrefeModulu(int adres);
    // General parameter 1; the acoustic-signalling switch shows bit 4 inverted.
    void PokazUstawieniaInne(quint8 wartosc);

    QLabel* Naglowek = nullptr;
    std::array<Przelacznik*, 8> UstInne{};
    PoleLiczbowe* TLiczAL = nullptr;
    PoleLiczbowe* TLiczStref = nullptr;
    PoleLiczbowe* TLiczModInf = nullptr;
    PoleLiczbowe* TCzasStrGodz = nullptr;
    PoleLiczbowe* TCzasStrMin = nullptr;
    PoleLiczbowe* TCzasALGMin = nullptr;
    PoleLiczbowe* TCzasALGSek = nullptr;
    PoleLiczbowe* TCzasALDMin = nullptr;
    PoleLiczbowe* TCzasALDSek = nullptr;
    PoleLiczbowe* TNumStref = nullptr;
    UpDown* UpDownPola = nullptr; // the shared spinner `UpDown`
    std::array<Przelacznik*, 8> DefLinii{};
    QLabel* Label2_9 = nullptr; // caption of the interdependent-codes switch
    // The six time fields lie over their caption labels.
    std::array<PoleLiczbowe*, 6> polaCzasu() const;

  private:
    PoleLiczbowe* pole(const char* nazwa, const QString& opis, int minimum, int maksimum, int x,
                       int y, int szer, int wys);
    void ustawPodpisKodow(const QString& tekst);
    void zmianaPola(PoleLiczbowe* pole);
    void pokazCzasPoOgraniczeniu(PoleLiczbowe* minuty, PoleLiczbowe* sekundy,
                                 const CzasAlarmu& zapisany);
    void kliknietoUstawienie(int k);
    void kliknietoLinie(int k);
    quint8 bajtLinii() const;

    Konfiguracja& model_;
    PoleLiczbowe* przylaczone_ = nullptr;
};
