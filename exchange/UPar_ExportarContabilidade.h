#pragma once
// The accounting export window: a period and "Executar", which writes the
// file of the installation's layout into the export folder.
#include "exchange/ExportacaoContabil.h"
#include "platform/ui/JanelaParametros.h"

class QDateEdit;
class QLabel;
class QPushButton;

class TFPar_ExportarContabilidade : public ui::JanelaParametros {
    Q_OBJECT
public:
    TFPar_ExportarContabilidade(db::Database& banco, db::Database& cadastros, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QDateEdit* DTPInicio;
    QDateEdit* DTPFinal;
    QPushButton* BitBtn1;   // "Executar"
    // Name of the dBASE table's alias ("MOVTO"): the table is "MOVTO.DBF".
    QString Alias;

    // Chooses the layout by the profile switches and writes it.
    void BitBtn1Click();

    // Where a run writes (tests point it at their folder and failures).
    std::function<exportacao::Destino()> destino;

    // The lot or storage place last picked in stock's dialogs, whose digits
    // the lot layout offers as its file's lot number; installed by the
    // application (empty until then).
    static std::function<QString()> UltimoLote;

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::Database& m_banco;
    db::Database& m_cadastros;
};

namespace exchange {
// Registers Rotinas > "Exportar contabilidade" (TFPar_ExportarContabilidade),
// Rotinas > "Gerar arquivo Edifarma" (TFPar_Edifarma) and the price table's
// "Importar tabela de preço" (TFPar_ImportPreco408).
void RegistrarJanelas();
}
