#pragma once
// The printed receipts of loans ("Empréstimo - entrada" / "Empréstimo -
// saída", signed by the company and the client) and of branch transfers
// ("Entrada" / "Saída", with the seller and the branch).
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "stock/Emprestimos.h"
#include "stock/Transferencias.h"

// What the receipts' page header shows of the company: the report header's
// data and the phone.
struct EmpresaComprovante {
    report::DadosEmpresa dados;
    QString fone;
};
EmpresaComprovante LerEmpresaComprovante(db::Database& banco);

class TFRel_ComprovanteEmprestimo : public report::Report {
public:
    TFRel_ComprovanteEmprestimo(emprestimo::Direcao d, const EmpresaComprovante& empresa, const QString& nomeCliente,
                                const QList<emprestimo::LinhaComprovante>& linhas, const QDate& dia);
    report::MemoryDataSource Linhas;
};
class TFRel_ComprovanteEmprestimoEntrada : public TFRel_ComprovanteEmprestimo {
public:
    TFRel_ComprovanteEmprestimoEntrada(const EmpresaComprovante& e, const QString& cliente,
                                       const QList<emprestimo::LinhaComprovante>& l, const QDate& dia)
        : TFRel_ComprovanteEmprestimo(emprestimo::Direcao::Entrada, e, cliente, l, dia)
    {
    }
};
class TFRel_ComprovanteEmprestimoSaida : public TFRel_ComprovanteEmprestimo {
public:
    TFRel_ComprovanteEmprestimoSaida(const EmpresaComprovante& e, const QString& cliente,
                                     const QList<emprestimo::LinhaComprovante>& l, const QDate& dia)
        : TFRel_ComprovanteEmprestimo(emprestimo::Direcao::Saida, e, cliente, l, dia)
    {
    }
};

class TFRel_ComprovanteTransferencia : public report::Report {
public:
    TFRel_ComprovanteTransferencia(emprestimo::Direcao d, const EmpresaComprovante& empresa, const QString& vendedor,
                                   const QString& loja, const QList<transferencia::LinhaComprovante>& linhas);
    report::MemoryDataSource Linhas;
};
