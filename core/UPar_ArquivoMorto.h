#pragma once
// "Arquivar" of the menu Arquivo > Arquivo morto: the limit date and
// "Executar", which asks, runs the archive of old records with progress on
// the main window's bar and closes with its success message.
#include "platform/ui/JanelaParametros.h"

class QDateEdit;
class QProgressBar;
class QPushButton;

namespace db { class Database; }

class TFPar_ArquivoMorto : public ui::JanelaParametros {
    Q_OBJECT
public:
    // `progresso`: the bar that shows the run (the main window's), may be null.
    explicit TFPar_ArquivoMorto(db::Database& banco, QProgressBar* progresso = nullptr, QWidget* parent = nullptr);

    QDateEdit* DTPData;      // "Limite do arquivo morto"
    QPushButton* BitBtn1;    // "Executar"

    // "Executar": on Sim runs the archive; a failure is shown and the
    // window stays, with nothing changed.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::Database& m_banco;
    QProgressBar* m_progresso;
};

namespace arquivomorto {
// Registers "TFPar_ArquivoMorto" on the program's main database.
void RegistrarJanela();
}
