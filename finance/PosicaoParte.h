#pragma once
// "Posição do cliente" and "Posição do fornecedor": the rows of the open,
// settled and complete positions of one party, with the delay and interest
// columns the layouts print, and the party chosen by name.
#include "finance/TitulosRelatorio.h"

#include <optional>

namespace finance::posicao {

// "Tipo do relatório" of the client window, in the list's (sorted) order.
inline const QString ClienteCompleta = QStringLiteral("Posição completa");
inline const QString ClienteAberto = QStringLiteral("Títulos em aberto");
inline const QString ClienteRecebido = QStringLiteral("Títulos recebidos");
// ... and of the supplier window.
inline const QString FornecedorCompleto = QStringLiteral("Completo");
inline const QString FornecedorAberto = QStringLiteral("Títulos em aberto");
inline const QString FornecedorPago = QStringLiteral("Títulos pagos");

struct Periodo {
    QDate inicio, fim;
    QDate hoje = QDate::currentDate();
};

// ---- client

// The lists of the client reports.
enum class ListaCliente {
    Vencidos,            // open titles already due ("JU" interest titles included)
    AVencer,             // open titles not yet due
    Recebidos,           // received in the period
    AbertosCompleto,     // titles without receipt
    RecebidosCompleto,   // received in the period, merged titles left out
};

// The client's rows of list `lista`. The whole client code is used (codes
// have four or five characters). Fields: Cliente, Emissao, Vencimento,
// Recebimento, Documento, Documento2, Valor, VlOriginal, Cheque, PP, Origem,
// Pedido, DescricaoRecebimento, DescricaoPortador; then Atraso (days late,
// 0 when not due), Atualizado (value plus interest at `taxa` % a month),
// AtrasoRecebido (receipt minus due date, negative when early),
// AtrasoPositivo (that delay when positive, else blank) and ValorPP
// ("Sim"/"Não") and AtrasoExibido (the delay column of the list's layout).
// Throws db::Error.
report::MemoryDataSource LerCliente(db::Database& banco, ListaCliente lista, const QString& cliente,
                                    double taxa, const Periodo& p);

// The average of the delays printed in the received list; none (printed
// blank) when nothing was received.
std::optional<double> MediaAtraso(report::MemoryDataSource& recebidos);

struct Cliente {
    QString codigo, nome, fone, vendedor;
    QString cobranca[4];   // Banco2, RefPessoal1, RefPessoal2, AG2
    QString endereco[4];   // Endereco, Cidade, Bairro, UF
    double taxa = 0;
};
// The client of code `codigo`; nothing when there is none.
std::optional<Cliente> LerClientePorCodigo(db::Database& banco, const QString& codigo);
// The first client (in code order) whose name is exactly `nome`.
std::optional<Cliente> LerClientePorNome(db::Database& banco, const QString& nome);
// Every client's name, sorted.
QStringList NomesClientes(db::Database& banco);

// ---- supplier

enum class ListaFornecedor { Abertos, Pagos, PagosCompleto };

// The supplier's rows of list `lista`. Fields: Fornecedor, RazaoSocial,
// Emissao, Vencimento, Pagamento, Documento, Documento2, Valor, Cheque,
// Origem, Criador, Pedido, Placa; then Atraso and Total (running sum of
// Valor). Throws db::Error.
report::MemoryDataSource LerFornecedor(db::Database& banco, ListaFornecedor lista, const QString& fornecedor,
                                       const Periodo& p);

// Whole days late of a supplier title: open, today minus the due date when
// past it; paid, payment minus due date when paid after it; else 0.
int AtrasoFornecedor(const QDate& vencimento, const QDate& pagamento, const QDate& hoje);

// The supplier of that exact `RazaoSocial`, else the carrier, else empty.
QString CodigoFornecedor(db::Database& banco, const QString& razaoSocial);
// The suppliers' names, then the carriers'.
QStringList NomesFornecedores(db::Database& banco);

}
