#pragma once
// "Espelho semanal" and "Atendimento": the periods of the two graphs.
#include "core/RelatorioParametros.h"

namespace db { class Database; }

class TFPar_EspelhoSemana : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_EspelhoSemana(db::Database& banco, QWidget* parent = nullptr);

    inline static const QString MensagemDomingo = QStringLiteral("Data diferente de \"domingo\"");
    inline static const QString MensagemSabado = QStringLiteral("Data diferente de \"sábado\"");

    // Leaving "Inicial" on a day other than Sunday (or "Final" on one other
    // than Saturday) warns and puts the focus back; the date stays usable.
    void DTPInicioExit();
    void DTPFinalExit();

protected:
    void Rodar() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::Database& m_banco;
};

class TFPar_Atendimento : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_Atendimento(db::Database& banco, QWidget* parent = nullptr);

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};
