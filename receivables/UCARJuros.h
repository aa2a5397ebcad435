#pragma once
// The interest dialog of the receivables list: late interest by a monthly
// rate, by a daily amount or by the whole amount, plus a fine, on one title.
// "Executar" hands back what the interest title needs.
#include "platform/db/Database.h"
#include "platform/ui/Escolha.h"
#include "platform/ui/JanelaParametros.h"
#include "receivables/AjustesTitulo.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

// What "Executar" hands back (Resultado()).
struct JurosInformados {
    Currency juros;            // interest of the whole period (four decimals)
    Exact multaPercentual;     // the fine in percent, as typed
    QDate data;                // due date of the interest title
    QString planoContas;       // empty: "Não alterar", the client's account
};

class TFCARJuros : public ui::JanelaParametros, public ui::ComResultado<JurosInformados> {
    Q_OBJECT
public:
    // `valorTitulo` and `vencimento`: the late title's; `hoje`: the date shown first.
    TFCARJuros(db::Database& banco, Currency valorTitulo, const QDate& vencimento, const QDate& hoje,
               QWidget* parent = nullptr);

    QLineEdit *ETaxa, *EMulta, *EJuros, *EMora;
    QDateEdit* DTPData;
    QComboBox* CBPlanoContas;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;

    void Calcular(receivables::ModoJuros modo);
    void BitBtn1Click();

private:
    receivables::EntradaJuros entrada() const;
    db::Database& m_banco;
    Currency m_valorTitulo;
    QDate m_vencimento;
    // What the last calculation read and gave; "Executar" refuses a change since.
    std::optional<receivables::EntradaJuros> m_calculado;
    receivables::ResultadoJuros m_ultimo;
};
