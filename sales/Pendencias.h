#pragma once
// Pending orders: the exit lines of one client recorded without being billed
// (`Estoque.Faturado` "2", "P" or "5"), the receipts the client will pay
// (`CARPendencias`), and the four ways the order ends: closed into titles,
// sent to the checkout table `PDV`, sent to a sales document, or numbered.
// Every ending is one transaction: counter, titles, inserts, updates and
// deletes are written together or not at all. The pending-order window
// gathers the lines and calls these rules; the window's state lives in
// EstadoPendencia so the invoice printing reads it too.
#include "core/Numeracao.h"
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace sales {

namespace msgpendencia {
inline const QString RecebimentoDiverge = QStringLiteral("O recebimento diverge da venda!");
inline const QString NFNaoImpressa = QStringLiteral("NF não impressa, deseja continuar ?");
inline const QString DesejaEncerrar = QStringLiteral("Deseja encerrar");
inline const QString DocumentoNaoDeterminado = QStringLiteral("Documento não determinado");
inline const QString IncluirISS = QStringLiteral("Incluir ISS?");
inline const QString FechamentoParcial = QStringLiteral("Fechamento parcial?");
inline const QString ProdutoIndeterminado = QStringLiteral("O produto precisa ser determinado");
inline const QString QuantidadeIndeterminada = QStringLiteral("A quantidade precisa ser determinada");
inline const QString ProdutoNaoCadastrado = QStringLiteral("Produto não cadastrado.");
inline const QString Sucesso = QStringLiteral("Processo realizado com sucesso.");
inline const QString SelecionarRecebimento =
    QStringLiteral("Selecionar o recebimento? Se não, o sistema atribuirá\ro tipo de recebimento definido no "
                   "cadastrado do cliente.");
inline const QString VendaCriada = QStringLiteral("Foi criada a venda de numero: ");
inline const QString Empresa2NaoConfigurada =
    QStringLiteral("O banco de dados da segunda empresa (Cad_Empresa2) não está configurado: os documentos de "
                   "clientes do tipo \"T\" não podem ser numerados. Configure a conexão \"Empresa2\" em "
                   "Conexoes.ini.");
inline const QString ConhecimentoEmEdicao =
    QStringLiteral("A janela de conhecimentos está editando um documento. Grave ou cancele o documento e feche a "
                   "janela antes de enviar a pendência para vendas.");
}

// The pending codes a listed line may carry.
inline const QString ChaveRecebimentoPendencia = QStringLiteral("P0000");
inline const QString ChaveLinhaPendente = QStringLiteral("PENDE");

// The client row the window works on.
struct ClientePendencia {
    QString codigo, nome, tipo, uf, vendedor, classificacao, prazo, portador;
    double comissao = 0;
};
// Reads the client's row; an unknown code gives only the code.
ClientePendencia LerClientePendencia(db::Database& banco, const QString& codigo);

// The window's state for its whole life.
class EstadoPendencia {
public:
    Currency TotalPendencia;       // shown in ETotal; read by the invoice
    QString Cliente;               // code taken at creation
    bool NFImpressa = false;       // set by "Emitir NF"
    bool Parcial = false;          // "Totalizar pendência parcial"
    bool Fechando = false;         // the window is posting lines itself
    bool ExclusaoPermitida = false;   // one deletion after a checkout
    Exact ValorLembrado;           // Quantidade x Preco of the line being edited
    // `Chave2` of the lines the window lists, read with their total; the
    // endings act on these lines as the clerk saw them.
    QList<qint64> Linhas;
    // The lines "Totalizar pendência parcial" took (while `Parcial`): the
    // partial total is theirs, and the endings act on them, whatever the
    // grid's selection has become since.
    QList<qint64> Parciais;

    // "Totalizar pendência parcial": the selected lines and their total.
    void TotalizarParcial(const QList<qint64>& linhas, Currency total);
    // The lines an ending acts on: the partial ones, else every listed line.
    QList<qint64> LinhasDaAcao() const { return Parcial ? Parciais : Linhas; }

    // Starting an edit remembers the line's value.
    void AoEditar(double quantidade, Currency preco);
    // After a line's rules, for line `chave2` as posted: a line typed here
    // joins the lines shown (and a partial closing); the total of the lines
    // the endings act on takes the change (total += remembered - Preco x
    // Quantidade), so a line outside a partial closing leaves it alone. The
    // remembered value is forgotten.
    void AoGravar(qint64 chave2, double quantidade, Currency preco);
    void AoCancelar() { ValorLembrado = Exact(); }
    // A deletion through the grid: refused unless allowed; an allowed one
    // leaves the lines shown, subtracts the line's value from the total it
    // counts in and uses the permission up.
    bool AoExcluir(qint64 chave2, double quantidade, Currency preco);
    // Sum of -(Quantidade x Preco) rounded to the cent.
    static Currency Somar(const QList<std::pair<double, Currency>>& linhas);
};

// Filter of the listed lines: the client's pending lines, not cancelled, no
// consumption rows, optionally within a period (dates compared whole days).
struct FiltroPendencia {
    QString cliente;
    std::optional<QDate> inicio, fim;
    bool soMarcadas = false;   // only the lines marked "P" for the invoice (profile 14 after printing)
};
QList<db::Condition> CondicoesPendencia(const FiltroPendencia& f);
// Total of the listed lines, rounded to the cent.
Currency TotalPendente(db::Database& banco, const FiltroPendencia& f);
// `Chave2` of every listed line, in the grid's order (Data, Chave1).
QList<qint64> LinhasListadas(db::Database& banco, const FiltroPendencia& f);
// Both at once, from the same rows: what the window shows.
struct LinhasPendentes {
    QList<qint64> linhas;
    Currency total;
};
LinhasPendentes LerLinhasPendentes(db::Database& banco, const FiltroPendencia& f);

// Inside an ending's transaction, before it writes: the lines are still
// pending and not cancelled, and (when given) -(Quantidade × Preco) over
// them, to the cent, is still the total the window shows. Otherwise
// db::Stale (another workstation closed, sent, changed or cancelled them
// meanwhile).
void ConferirPendencia(db::Database& banco, const QList<qint64>& linhas,
                       std::optional<Currency> totalMostrado = std::nullopt);

// The line rules applied on every post of the lines grid: an empty message
// when the line may be posted (its defaults then set), else the message.
QString RegrasLinhaPendente(db::Dataset& linha, const QString& cliente, const QString& login, const QDate& hoje);
// The product's description, or nullopt when it is not registered.
std::optional<QString> DescricaoProduto(db::Database& banco, const QString& produto);

// The receipt rules on post: key "P0000", the client, and an empty document
// takes the "NF" box's text.
void RegrasRecebimentoPendencia(db::Dataset& recebimento, const QString& cliente, const QString& documentoNF);

// "Encerrar pendência": the receipts become titles (origin "E", `Chave` =
// the closing key), the receipts are deleted and the lines get `Faturado`
// "1" with `CCadastro` = the key as a number. Each ending acts on the lines
// and the total the window shows (ConferirPendencia) and throws db::Stale,
// writing nothing, when they changed.
struct ResultadoPendencia {
    bool ok = false;
    QString mensagem;   // for the user when not empty
    QString chave;      // closing, checkout or document key
    QString aviso;      // a note of the instalments (payment method not found)
};
// `antesDeConfirmar` runs last inside the transaction (tests make it fail).
ResultadoPendencia EncerrarPendencia(db::Database& banco, const ClientePendencia& cliente,
                                     const QList<qint64>& linhas, Currency totalPendencia, const QDate& hoje,
                                     const std::function<void()>& antesDeConfirmar = {});

// "Enviar para checkout": the lines move into `PDV` under one key of
// `Numeracao.Chave`; refused (db::Stale) unless they are all still pending.
ResultadoPendencia EnviarParaCheckout(db::Database& banco, const QList<qint64>& linhas, const QDate& hoje,
                                      const std::function<void()>& antesDeConfirmar = {});

// "Enviar para vendas": one `Vendas` row, its instalments, the lines and
// their consumption rows rewritten as billed lines of the document.
struct EnvioVendas {
    ClientePendencia cliente;
    QList<qint64> linhas;
    bool parcial = false;
    Currency totalPendencia;
    QString tpRecebimento;   // payment method code
    QString login;
    QString cfop1, cfop2;    // [Vendas] CFOP1 / CFOP2
    QDateTime agora;
    std::function<void()> antesDeConfirmar;   // as above
};
ResultadoPendencia EnviarParaVendas(db::Database& banco, const EnvioVendas& e);

// Closing the window after an invoice marked the lines "P": every listed
// line marked "P" goes back to "2" (with the line rules' discount of 0).
void DevolverMarcadas(db::Database& banco, const QList<qint64>& linhas);
// The invoice of profile 14 marks the lines it prints: each gets "P" (with
// the line rules' discount of 0), in one transaction; refused (db::Stale)
// unless they are all still pending.
void MarcarLinhasNota(db::Database& banco, const QList<qint64>& linhas);

// The seal width of "Numerar documento" and of the invoice of profile 15
// (the other invoices keep the counter's nine digits).
inline constexpr int LarguraSeloCurto = 5;

// Whether an invoice number is already held: a receipt of a pending order
// (`CARPendencias`) or a título a pending closing wrote (`CAReceber`, origin
// "E") carries it as its document, whatever its zeros (a number typed in the
// "NF" box goes there). The invoice counters pass such a number over.
core::NumeroOcupado NumeroNFOcupado(db::Database& banco);

// "Numerar documento": advances `NF` (past the numbers held,
// NumeroNFOcupado) and `Selo` of the company row (or of
// `Cad_Empresa2` on `banco2` for a client of type "T") and returns `NF`
// zero-padded to 5. `banco2` null for a type-"T" client: the second company
// is not configured; nothing advances and the result says so.
ResultadoPendencia NumerarDocumento(db::Database& banco, db::Database* banco2, const QString& tipoCliente);

}
