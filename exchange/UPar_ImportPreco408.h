#pragma once
// "Importar tabela de preço" (Ctrl+I of the price table window): the layout
// of the supplier's spreadsheet and "Executar", which asks for the file,
// checks every row and brings the prices into the product register, with
// the progress of the rows under the controls while it runs.
#include "exchange/ImportacaoPrecos.h"
#include "platform/ui/JanelaParametros.h"

#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace db { class Table; }

class TFPar_ImportPreco408 : public ui::JanelaParametros {
    Q_OBJECT
public:
    // `produtos`: the shared product dataset, whose rules every post goes through.
    explicit TFPar_ImportPreco408(db::Table& produtos, QWidget* parent = nullptr);

    // Heights of the window at rest and while an import runs.
    static constexpr int AlturaNormal = 119;
    static constexpr int AlturaImportando = 150;

    QLabel* Label1;
    QComboBox* CBTipo;                  // "Modelo 1", "Modelo 2"
    QPushButton* BitBtn1;               // "Executar"
    QProgressBar* prgrsbrAndamento;
    QLabel* lblRegistroAtual;           // "Registro " current "/" total

    void BitBtn1Click();

    // The file dialog (tests answer it); an empty path cancels.
    std::function<QString()> escolherArquivo;

    void PreparaImportacao(int total);
    void MostraRegistro(int atual, int total);
    void FinalizaImportacao();

private:
    db::Table& m_produtos;
};
