#pragma once
// Client follow-up: the log of the company's contacts with a client
// (AcompanhamentoCliente), the window that keeps the current client's
// entries, the period dialog and the analytic listing with the duration of
// each entry in minutes and hours.
#include "core/RelatorioParametros.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"
#include "platform/ui/GradeEdicao.h"

#include <QDateTime>
#include <QDialog>
#include <memory>

class QMenu;
class QPushButton;

namespace registrations {

// Rules of a follow-up entry: an entry without history is dropped silently
// when posted; any other takes the logged-in user's name as `Responsavel`.
void RegrasAcompanhamento(db::Dataset& acompanhamento);

// The two durations printed for an entry: whole minutes ("#,##0") and the
// whole hours of the same span ("90" and "1"; "120" and "2").
struct DuracaoAcompanhamento {
    QString minutos, horas;
};
DuracaoAcompanhamento Duracao(const QDateTime& inicio, const QDateTime& final_);

}

// "Parâmetros": the period of the follow-up listing (also the period of the
// clients' re-registration listing under profile 23). Both dates are today
// whenever it shows. With a client it prints that client's log; without
// one "Executar" only confirms the dates.
class TFPar_AcompanhamentoClienteCadastro : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_AcompanhamentoClienteCadastro(db::Database* banco = nullptr, QString cliente = {},
                                                QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    void Rodar() override;

private:
    db::Database* m_banco;
    QString m_cliente;
};

class TFRel_AcompanhamentoClientesAnalitico : public report::Report {
public:
    TFRel_AcompanhamentoClientesAnalitico(db::Database& banco, const report::DadosEmpresa& empresa,
                                          const QString& cliente, const QDate& inicio, const QDate& fim);
    db::Query Query1;

private:
    report::DatasetSource m_fonte;
};

// "Acompanhamento do cliente": the entries of the current client of
// `clientes` (a detail on `Cliente`); the navigator starts and ends edits.
class TFAcompanhamentoCliente : public QDialog {
    Q_OBJECT
public:
    TFAcompanhamentoCliente(db::Database& banco, db::Dataset& clientes, QWidget* parent = nullptr);
    ~TFAcompanhamentoCliente() override;

    db::Table TAcompanhamento;
    ui::ModeloEdicao* Modelo = nullptr;
    ui::GradeEdicao* DBGrid1 = nullptr;
    ui::Navegador* DBNavigator1 = nullptr;
    QPushButton* BImprimir = nullptr;   // "Imprimir acompanhamento"
    QMenu* PopupMenu1 = nullptr;

    void BImprimirClick();
    void done(int r) override;

private:
    db::Database& m_banco;
    db::Dataset& m_clientes;
};
