#pragma once
// "Gerar arquivo Edifarma": a period and a client, and "Executar", which
// writes the client's EDI invoice file into the export folder and advances
// the file number of the setting.
#include "exchange/ArquivoEdifarma.h"
#include "platform/ui/JanelaParametros.h"

#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

class TFPar_Edifarma : public ui::JanelaParametros {
    Q_OBJECT
public:
    TFPar_Edifarma(db::Database& banco, db::Database& cadastros, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QDateEdit* DTPInicio;
    QDateEdit* DTPFinal;
    QComboBox* CBCliente;    // sorted: "Todos" and the clients' names (codes as item data)
    QPushButton* BitBtn1;    // "Executar"
    QAction* Clientes1;      // F2: the client lookup

    void BitBtn1Click();
    void Clientes1Click();

    // Where a run writes (tests point it at their folder and failures).
    std::function<exportacao::Destino()> destino;

private:
    db::Database& m_banco;
    db::Database& m_cadastros;
};
