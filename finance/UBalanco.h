#pragma once
// "Fechamento contábil": the balance at the closing date and at the
// previous one, the period's sums that explain the change, and its printout.
#include "finance/FechamentoContabil.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/Report.h"

#include <QWidget>
#include <functional>

class QAction;
class QLineEdit;
class QToolButton;

namespace db { class Database; }

class TFRel_Balanco : public report::Report {
public:
    TFRel_Balanco(const report::DadosEmpresa& empresa, const QString& anterior, const QString& balanco,
                  const finance::fechamento::Resultado& r);
};

class TFBalanco : public QWidget {
    Q_OBJECT
public:
    explicit TFBalanco(db::Database& banco, QWidget* parent = nullptr);
    ~TFBalanco() override;

    QLineEdit* EBalanco;    // "Data do balanço" (D)
    QLineEdit* EAnterior;   // "Data anterior" (A)
    // The fifteen sums, in the order of their captions (Legendas()).
    QList<QLineEdit*> Somas;
    QLineEdit *MBalancoAnterior, *MLucro, *MConciliacao, *MResultado, *MBalanco;
    QToolButton* SpeedButton12;   // "Imprimir"
    QAction* Fechar1;             // pop-up menu "Fechar" (Alt+F4)

    static QStringList Legendas();
    // Computes with the two dates typed; false (after a message) when one is not a date.
    bool CriarValores();
    void SpeedButton12Click();
    // Prints without preview; tests replace it.
    std::function<void(report::Report&)> Imprimir;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::Database& m_banco;
    std::optional<finance::fechamento::Resultado> m_resultado;
};

namespace finance {
// Registers "TFBalanco" (single MDI child) in the command registry.
void RegistrarFechamentoContabil();
}
