/*
 * Builds the register datasets and hangs their business rules on dataset events. The constructor
 * declares the datasets, montar gives them order, filters, master links and lookups, and the
 * regras methods chain rights, codes, validation and deletion checks; only then is a group of them
 * opened. Chained handlers run in the order they were added, so a client's post passes the rights
 * check, the credit limit, the field rules and the city check before TabelaDM writes the row.
 * AlteracaoInterna is the shared switch with which bulk code steps around the checks that test it.
 * CriarDataModule1 builds the module and then has DataModule1Create load the installation's
 * options.
 */
#include "core/UDataModule1.h"

#include "core/ComandoSQL.h"

#include "core/Configuracao.h"
#include "core/Perfil.h"
#include "core/RegrasCadastro.h"
#include "core/Rotinas.h"
#include "core/SaldoEstoque.h"
#include "core/Titulos.h"
#include "core/USenha.h"
#include "platform/base/Caracteres.h"
#include "platform/db/Parent.h"
#include "platform/db/Referencias.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Mensagens.h"

#include <QDate>

// Set by CriarDataModule1 and cleared by DestruirDataModule1. It is null before the first, after
// the second, and when the constructor failed with an ErroComMensagem, so users of the pointer
// must allow for null.
TDataModule1* DataModule1 = nullptr;

namespace {

using db::Condition;
using db::FieldType;
using db::Op;

// Runs `fn` after whatever the event already does.
void encadear(db::Dataset::Event& evento, db::Dataset::Event fn)
{
    // The old handler is copied into the new one, which then takes its place; adding A and then B
    // runs A before B. A handler that throws stops the ones chained after it, so the order of the
    // encadear calls decides which refusal the user meets first.
    evento = [antes = evento, fn = std::move(fn)](db::Dataset& d) {
        if (antes) antes(d);
        fn(d);
    };
}

// A refused check: its message in a plain box, the operation aborted.
[[noreturn]] void recusar(const QString& mensagem)
{
    // The box comes before the throw because the Abort is thrown empty: the reason has to reach
    // the user here. Callers rely on the function not returning; the code after a failed check is
    // written as if the check had passed.
    ui::ShowMessage(mensagem);
    throw db::Abort{};
}

QString texto(db::Dataset& d, const char* campo) { return d.FieldByName(QLatin1String(campo)).AsString(); }
// Blanks count as empty, so a field holding only spaces fails a required-field check just like an
// untouched one.
bool vazio(db::Dataset& d, const char* campo) { return texto(d, campo).trimmed().isEmpty(); }
void gravar(db::Dataset& d, const char* campo, const QVariant& v) { d.FieldByName(QLatin1String(campo)).SetValue(v); }
// Midnight of the current day: the stamps written with it carry no time, and two posts on one day
// store the same value.
QDateTime hoje() { return QDateTime(QDate::currentDate(), QTime(0, 0)); }

// The result goes to regras::ProximoCodigo as its last argument. A table or column the schema does
// not know gives 0.
int largura(const QString& tabela, const QString& campo)
{
    const db::TableDef* t = db::Schema::find(tabela);
    const db::ColumnDef* c = t ? t->column(campo) : nullptr;
    return c ? c->size : 0;
}

// Filters of the client datasets: clients or internal current accounts,
// without the reserved rows "0000" and "AUTO".
QList<Condition> filtroClientes(const QString& ccorrente)
{
    // TClientes and TClientes2 pass "F" and TCCorrente passes "T", so the one table Cad_Clientes
    // is shown as two registers that have no row in common.
    return {{QStringLiteral("Cliente"), Op::Ne, QStringLiteral("0000")},
            {QStringLiteral("Cliente"), Op::Ne, QStringLiteral("AUTO")},
            {QStringLiteral("CCorrente"), Op::Eq, ccorrente}};
}
// Clients proper or internal current accounts, without the two reserved codes.
QList<core::Condicao> condicoesClientes(const QString& cc)
{
    // The selection of filtroClientes in the form ComandoSQL takes; the two must be changed
    // together, or the next code would be computed from other rows than the register shows.
    // Leaving out "AUTO" matters for the MAX: as text, letters sort after digits, so it would come
    // out as the highest code.
    return {{QStringLiteral("Cliente"), core::Operador::Diferente, QStringLiteral("0000")},
            {QStringLiteral("Cliente"), core::Operador::Diferente, QStringLiteral("AUTO")},
            {QStringLiteral("CCorrente"), core::Operador::Igual, cc}};
}

}

// ---------------------------------------------------------------- TabelaDM

TabelaDM::TabelaDM(db::Database& banco, const QString& tabela) : core::TabelaConferida(banco, tabela) {}

TabelaDM::~TabelaDM() = default;

// Writes a new row under a code taken at the moment of writing. If 00012 was shown when the insert
// began and another workstation has stored it since, the rule runs again here, finds 00012 already
// there and gives a later code. RegraCodigo therefore has to read the database at each call and
// must not remember its last answer.
void TabelaDM::insertRow(db::Row& r)
{
    // Four cases go straight to the base insert: no code field, no rule, no code proposed at the
    // insert, and a code that differs from the proposed one because the user typed it.
    const int k = CampoCodigo.isEmpty() ? -1 : fieldIndex(CampoCodigo);
    // The code shown since the insert began is taken again inside the
    // transaction that writes the row; a code typed over it is kept.
    const bool automatico = k >= 0 && RegraCodigo && !CodigoDaInclusao.isEmpty()
        && r.v.value(k).toString() == CodigoDaInclusao;
    if (!automatico) return db::Table::insertRow(r);
    // Asked before the loop opens a transaction of its own, which would otherwise be taken for an
    // outer one. Inside an outer transaction the failed attempt is not this method's to undo, so
    // the first error goes to the caller without a retry.
    const bool externa = db::Transaction::active(database());
    QString tentado;
    std::optional<db::Error> falha;
    // The transaction lives in the loop body: a failed attempt reaches the end of the body without
    // a commit, and its transaction is gone before the next one begins. The fifth failure is
    // rethrown, so a lasting error cannot keep the loop running.
    for (int tentativa = 1;; ++tentativa) {
        db::Transaction t(database());
        const QString codigo = RegraCodigo();
        // The same code again after a failure: the failure was not the key.
        if (falha && codigo == tentado) throw *falha;
        // Written into the caller's row, so after the insert it holds the code that was stored and
        // not the one proposed earlier.
        r.v[k] = codigo;
        tentado = codigo;
        try {
            db::Table::insertRow(r);
            t.commit();
            return;
        } catch (const db::Error& e) {
            // Another workstation may have written this code meanwhile: roll
            // back and take the next one.
            if (externa || tentativa >= 5) throw;
            // Kept beyond the catch so the next round can rethrow it. Were the insert refused for
            // a missing column value, say, the rule would give the same code again, and the user
            // should see that first error rather than four more tries.
            falha = e;
        }
    }
}

// Registers `ler`, which fetch calls with the values of `campo` it has not met since the source
// was opened. montar uses it to let QEstoque total the products of a window in one go.
void TabelaDM::DefinirLeituraPorJanela(const QString& campo, std::function<void(const QStringList&)> ler)
{
    m_campoJanela = campo;
    m_lerJanela = std::move(ler);
}

std::vector<db::Row> TabelaDM::fetch(Dir d, const db::Row* anchor, int n)
{
    std::vector<db::Row> linhas = db::Table::fetch(d, anchor, n);
    if (!m_lerJanela || linhas.empty()) return linhas;
    const int i = FieldByName(m_campoJanela).Index();
    QStringList chaves;
    for (const db::Row& l : linhas) {
        const QString c = l.v.value(i).toString();
        // A key is passed on once per opening. If one window brought P1 and P2 and the next brings
        // P2 and P3, only P3 goes to the reader; empty keys are dropped, and a window with nothing
        // new makes no call at all. The reader must cope with getting fewer keys than there are
        // rows.
        if (!c.isEmpty() && !m_chavesLidas.contains(c)) {
            m_chavesLidas.insert(c);
            chaves << c;
        }
    }
    if (!chaves.isEmpty()) m_lerJanela(chaves);
    return linhas;
}

void TabelaDM::sourceOpened()
{
    // A reopened source may stand for changed data, so the keys of the earlier opening count as
    // unread again. Without this the reader would not be called for them a second time.
    m_chavesLidas.clear();
    db::Table::sourceOpened();
}

// The transaction waits in m_exclusao between two calls: confirmarExclusao starts it before its
// check, and deleteRow commits it or DesfazerExclusao drops it. A path that does neither leaves
// the tables held.
void TabelaDM::IniciarExclusao()
{
    // The tables whose rows may name this one are held against writers
    // until the delete ends (db::ReservaDeUso).
    m_exclusao = std::make_unique<db::Transaction>(database(), db::ReservaDeUso(database(), TableName()));
}

// Destroying the transaction without a commit ends the hold and writes nothing. When no delete has
// begun, the reset has no effect.
void TabelaDM::DesfazerExclusao() { m_exclusao.reset(); }

void TabelaDM::deleteRow(const db::Row& r)
{
    // No transaction waits when the register only asks for confirmation, without a check; the base
    // class then deletes on its own.
    if (!m_exclusao) return db::Table::deleteRow(r);
    // Moved into a local first: if the delete throws, the transaction is destroyed uncommitted on
    // the way out, and m_exclusao is already empty for the next attempt.
    std::unique_ptr<db::Transaction> t = std::move(m_exclusao);
    db::Table::deleteRow(r);
    t->commit();
}

// ---------------------------------------------------------- ConsultaPorChave

ConsultaPorChave::ConsultaPorChave(db::Database& banco, const QString& sql, const QString& chave)
    : db::Query(banco, sql), m_banco(banco), m_chave(chave),
      m_texto(QString(sql).replace(u':' + chave, QStringLiteral("?")))
{
    // Opened without a key it reads nothing.
    ParamByName(m_chave, QString());
}

// Answers a request for one key without reopening the query: from m_lidas when LerVarias has read
// the key ahead, otherwise with a statement of its own. That statement is m_texto, where the
// constructor put "?" for the named parameter, so "WHERE Cliente = :Cliente" became "WHERE Cliente
// = ?" and the key is bound as a value. A request that does not name the key column goes to the
// ordinary Query::find, and once the key is found the other conditions play no part.
std::optional<db::Row> ConsultaPorChave::find(const QList<db::Condition>& extra)
{
    const db::Condition* porChave = nullptr;
    for (const db::Condition& c : extra)
        if (c.column.compare(m_chave, Qt::CaseInsensitive) == 0) porChave = &c;
    if (!porChave) return db::Query::find(extra);
    if (porChave->op != db::Op::Eq) return std::nullopt;   // a null key has no total
    const auto lida = m_lidas.find(porChave->value.toString());
    if (lida != m_lidas.end()) {
        // Copied out before the erase, which ends the life of the entry. A value read ahead is
        // handed out once; the next request for the same key asks the database and gets a current
        // total.
        const std::optional<QVariantList> valores = *lida;
        m_lidas.erase(lida);
        // The key was read ahead and had no row. Answering from memory spares a product without a
        // stock total a statement that would find nothing.
        if (!valores) return std::nullopt;
        db::Row r;
        // Sized for all fields, though only the first storedCount of them are filled; the rest
        // stay invalid variants.
        r.v.resize(FieldCount());
        // Values are matched to fields by position, so the reader's list must follow the query's
        // column order. The second bound lets a shorter list through and leaves the remaining
        // fields unset.
        for (int i = 0; i < storedCount() && i < valores->size(); ++i)
            r.v[i] = db::sql::fromDb(m_banco.backend(), Fields(i).DataType(), valores->at(i));
        return r;
    }
    // One prepared statement for every key: a grid of 50 rows runs it 50 times.
    db::sql::Statement q = db::sql::exec(m_banco, m_texto, {porChave->value});
    if (!q->next()) {
        db::sql::checkFetch(*q);
        return std::nullopt;
    }
    db::Row r;
    r.v.resize(FieldCount());
    for (int i = 0; i < storedCount(); ++i) r.v[i] = db::sql::fromDb(m_banco.backend(), Fields(i).DataType(), q->value(i));
    return r;
}

// Reads the rows of one window ahead with a single call of the registered reader, for find to hand
// out. The clearing stands before the early return, so even a call without keys or without a
// reader throws away what the last window left.
void ConsultaPorChave::LerVarias(const QStringList& chaves)
{
    // Only the rows of the latest screen wait here: an older total is never handed out.
    m_lidas.clear();
    if (!m_lerVarias || chaves.isEmpty()) return;
    const QHash<QString, QVariantList> lidas = m_lerVarias(chaves);
    // The loop runs over the keys asked for, not over the answer, so that a key without a row gets
    // an entry as well. With P1 and P2 asked and only P1 returned, P2 is stored as nullopt, which
    // find reads as "known to have none" rather than "not read yet".
    for (const QString& c : chaves) {
        const auto it = lidas.constFind(c);
        m_lidas.insert(c, it == lidas.constEnd() ? std::nullopt : std::optional<QVariantList>(*it));
    }
}

// -------------------------------------------------------------- TDataModule1

namespace {
// What a client still owes: titles without a Recebimento that are not cancelled. A row whose
// Cancelado is NULL fails the <> test under SQL's rules and is not summed. With the GROUP BY, a
// client without such titles gives no row at all instead of a row holding NULL. The alias CAR is
// the field name that montar gives a type and looks up, so it must not change alone.
const QString sqlCAR = QStringLiteral(
    "SELECT Cliente, SUM( Valor ) CAR\n"
    "FROM CAReceber\n"
    "WHERE Cliente = :Cliente\n"
    "  AND Recebimento IS NULL\n"
    "  AND Cancelado <> 'T'\n"
    "GROUP BY Cliente");
// Received titles count here too, unlike in sqlCAR: the date is that of the latest title issued
// and not cancelled, paid or open.
const QString sqlCAR2 = QStringLiteral(
    "SELECT Cliente, MAX( Emissao ) TotalEmissao\n"
    "FROM CAReceber\n"
    "WHERE Cliente = :Cliente\n"
    "  AND Cancelado <> 'T'\n"
    "GROUP BY Cliente");
const QString sqlMaxCompra = QStringLiteral(
    "SELECT Produto, MAX( Data ) DataCompra\n"
    "FROM Estoque\n"
    "WHERE Produto = :Produto\n"
    "GROUP BY Produto");
// Cancelado must be exactly 'F' here, whereas the two title queries above shut out only 'T'; a row
// with some third value would count there and not here.
const QString sqlUltimaVenda = QStringLiteral(
    "SELECT Cliente, MAX( Data ) DataVenda\n"
    "FROM Estoque\n"
    "WHERE Cliente = :Cliente\n"
    "  AND Cancelado = 'F'\n"
    "GROUP BY Cliente");
}

// One table may serve several members under different filters: Cad_Produtos feeds TProdutos,
// TProdutos2, TServicos and TServicosI, and Cad_Clientes feeds TClientes, TClientes2 and
// TCCorrente. The queries given a key name as their last argument read nothing when opened without
// a key. C++ initialises the members in the order the class declares them, whatever the order of
// this list, so a master has to be declared before its details there.
TDataModule1::TDataModule1(db::Database& r, db::Database& c, bd::TipoBanco tipo)
    : Ravavozov(r), DBCadastros(c), Tipo(tipo),
      QCAR(r, sqlCAR, QStringLiteral("Cliente")),
      TClientes2(r, QStringLiteral("Cad_Clientes")),
      TFornecedores(c, QStringLiteral("Cad_Fornecedores")),
      TFornecedores2(r, QStringLiteral("Cad_Fornecedores")),
      TTabelaPrecos(r, QStringLiteral("TabelaPrecos")),
      TProdutos(c, QStringLiteral("Cad_Produtos")),
      TFaturadores(c, QStringLiteral("Cad_Faturadores")),
      TVendedores(r, QStringLiteral("Cad_Vendedor")),
      // Under SQL Server the product groups and the municipalities are read
      // from the "dbo." tables.
      TGrupos(c, bd::NomeTabela(QStringLiteral("Cad_Grupos"), tipo)),
      TOperacoes(c, QStringLiteral("Operacoes")),
      TDespesas(c, QStringLiteral("Despesas")),
      TProdutos2(r, QStringLiteral("Cad_Produtos")),
      TCaixa(r, QStringLiteral("Caixa")),
      QCAR2(r, sqlCAR2, QStringLiteral("Cliente")),
      TOperacoes2(r, QStringLiteral("Operacoes")),
      TServicos(c, QStringLiteral("Cad_Produtos")),
      QMaxCompra(r, sqlMaxCompra, QStringLiteral("Produto")),
      TGruposDespesas(c, QStringLiteral("Cad_GruposDespesas")),
      TSuperGruposDespesas(c, QStringLiteral("Cad_SuperGruposDespesas")),
      TGruposClientes(c, QStringLiteral("Cad_GruposClientes")),
      TSuperGruposProdutos(c, QStringLiteral("Cad_SuperGruposProdutos")),
      TGruposDespesas2(r, QStringLiteral("Cad_GruposDespesas")),
      TSuperGruposDespesas2(r, QStringLiteral("Cad_SuperGruposDespesas")),
      TSuperGruposProdutos2(r, QStringLiteral("Cad_SuperGruposProdutos")),
      QMudaProduto(r),
      TProdutoFornecedor(c, QStringLiteral("ProdutoFornecedor")),
      TGrupos2(r, QStringLiteral("Cad_Grupos")),
      TClientes(c, QStringLiteral("Cad_Clientes")),
      TProdutoCliente(c, QStringLiteral("ProdutoCliente")),
      TCCorrente(c, QStringLiteral("Cad_Clientes")),
      TPrevisaoVendas(c, QStringLiteral("PrevisaoVendas")),
      TServicosI(r, QStringLiteral("Cad_Produtos")),
      TTransportadores(c, QStringLiteral("Cad_Fornecedores")),
      TContatosClientes(c, QStringLiteral("ContatosClientes")),
      TContatosFornecedores(c, QStringLiteral("ContatosFornecedores")),
      QAuxiliar(r, QStringLiteral("Esta query foi colocada para trabalhar de forma dinâmica.")),
      TEmpresa(c, QStringLiteral("Cad_Empresa")),
      TGrupoVendedor(c, QStringLiteral("GrupoVendedor")),
      TAreasCliente(c, QStringLiteral("AreasCliente")),
      TGruposFornecedores(c, QStringLiteral("Cad_GruposFornecedores")),
      TComissaoVendedores(c, QStringLiteral("ComissaoVendedores")),
      QPlanoContasProdutos(c, QStringLiteral("SELECT Despesa, Descricao\nFROM Despesas\n"
                                             "WHERE (Despesa LIKE '1.1.3%' OR Despesa LIKE '1.3.2')")),
      QPlanoContasClientes(r, QStringLiteral("SELECT Despesa, Descricao\nFROM Despesas\nWHERE Despesa LIKE '1.1.2%'")),
      QPlanoContasFornecedores(r, QStringLiteral("SELECT Despesa, Descricao\nFROM Despesas\nWHERE Despesa LIKE '2.1.1%'")),
      TVendedores2(r, QStringLiteral("Cad_Vendedor")),
      QEstoque(r, estoque::SqlSaldosProdutos({QStringLiteral(":Produto")}, r.backend()), QStringLiteral("Produto")),
      TMetasVendedores(r, QStringLiteral("MetasVendedores")),
      TMunicipiosIBGE(r, bd::NomeTabela(QStringLiteral("MunicipiosIBGE"), tipo)),
      QUltimaVendaCliente(r, sqlUltimaVenda, QStringLiteral("Cliente")),
      TMunicipiosIBGEFornecedores(r, bd::NomeTabela(QStringLiteral("MunicipiosIBGE"), tipo)),
      TMunicipiosIBGEEmpresa(r, bd::NomeTabela(QStringLiteral("MunicipiosIBGE"), tipo)),
      TPlacas(r, QStringLiteral("Placas")),
      MascaraCGCClientes(regras::MascaraCNPJ),
      MascaraCGCFornecedores(regras::MascaraCNPJ),
      MascaraCPFVendedores(regras::MascaraCPFVendedor),
      MascaraAniversarioClientes(regras::MascaraAniversario)
{
    // The names under which Dataset() finds the members. The list is kept by hand: a dataset added
    // to the class but not here is answered with null when asked for by name.
    const std::pair<const char*, db::Dataset*> nomes[] = {
        {"QCAR", &QCAR}, {"TClientes2", &TClientes2}, {"TFornecedores", &TFornecedores},
        {"TFornecedores2", &TFornecedores2}, {"TTabelaPrecos", &TTabelaPrecos}, {"TProdutos", &TProdutos},
        {"TFaturadores", &TFaturadores}, {"TVendedores", &TVendedores}, {"TGrupos", &TGrupos},
        {"TOperacoes", &TOperacoes}, {"TDespesas", &TDespesas}, {"TProdutos2", &TProdutos2}, {"TCaixa", &TCaixa},
        {"QCAR2", &QCAR2}, {"TOperacoes2", &TOperacoes2}, {"TServicos", &TServicos}, {"QMaxCompra", &QMaxCompra},
        {"TGruposDespesas", &TGruposDespesas}, {"TSuperGruposDespesas", &TSuperGruposDespesas},
        {"TGruposClientes", &TGruposClientes}, {"TSuperGruposProdutos", &TSuperGruposProdutos},
        {"TGruposDespesas2", &TGruposDespesas2}, {"TSuperGruposDespesas2", &TSuperGruposDespesas2},
        {"TSuperGruposProdutos2", &TSuperGruposProdutos2}, {"QMudaProduto", &QMudaProduto},
        {"TProdutoFornecedor", &TProdutoFornecedor}, {"TGrupos2", &TGrupos2}, {"TClientes", &TClientes},
        {"TProdutoCliente", &TProdutoCliente}, {"TCCorrente", &TCCorrente}, {"TPrevisaoVendas", &TPrevisaoVendas},
        {"TServicosI", &TServicosI}, {"TTransportadores", &TTransportadores},
        {"TContatosClientes", &TContatosClientes}, {"TContatosFornecedores", &TContatosFornecedores},
        {"QAuxiliar", &QAuxiliar}, {"TEmpresa", &TEmpresa}, {"TGrupoVendedor", &TGrupoVendedor},
        {"TAreasCliente", &TAreasCliente}, {"TGruposFornecedores", &TGruposFornecedores},
        {"TComissaoVendedores", &TComissaoVendedores}, {"QPlanoContasProdutos", &QPlanoContasProdutos},
        {"QPlanoContasClientes", &QPlanoContasClientes}, {"QPlanoContasFornecedores", &QPlanoContasFornecedores},
        {"TVendedores2", &TVendedores2}, {"QEstoque", &QEstoque}, {"TMetasVendedores", &TMetasVendedores},
        {"TMunicipiosIBGE", &TMunicipiosIBGE}, {"QUltimaVendaCliente", &QUltimaVendaCliente},
        {"TMunicipiosIBGEFornecedores", &TMunicipiosIBGEFornecedores},
        {"TMunicipiosIBGEEmpresa", &TMunicipiosIBGEEmpresa}, {"TPlacas", &TPlacas},
    };
    for (const auto& [nome, ds] : nomes) m_porNome.insert(QLatin1String(nome), ds);

    // All of this has to come before the datasets are opened below. Field types and lookups are
    // declared while the datasets are closed, and several rules set a field's OnChange in
    // AfterOpen; a dataset opened earlier would go without them until its next opening. The order
    // among the calls is also the order of the handlers, with the rights ahead of the rules that
    // write to the row.
    montar();
    regrasDireitos();
    regrasCodigos();
    regrasClientes();
    regrasFornecedores();
    regrasCidades();
    regrasProdutos();
    regrasOutros();
    regrasExclusao();

    // The datasets that are open as soon as the module exists. Each reads
    // only its first window of rows, with the lookups of those rows.
    for (db::Dataset* ds : std::initializer_list<db::Dataset*>{
             &TFornecedores, &TProdutos, &TFaturadores, &TVendedores, &TGrupos, &TOperacoes, &TDespesas,
             &TServicos, &TGruposDespesas, &TSuperGruposDespesas, &TSuperGruposProdutos, &TCCorrente,
             &TTransportadores, &QPlanoContasProdutos, &TEmpresa, &TGrupoVendedor, &TAreasCliente,
             &TGruposFornecedores, &QPlanoContasFornecedores, &QEstoque, &TMunicipiosIBGEFornecedores,
             &TMunicipiosIBGEEmpresa, &TPlacas})
        ds->Open();
}

// Every detail is declared after its master, so it is destroyed first and
// leaves its master's list on its own.
TDataModule1::~TDataModule1() = default;

// Null for a name that is not in the constructor's list. The name must match exactly, case
// included.
db::Dataset* TDataModule1::Dataset(const QString& nome) const { return m_porNome.value(nome); }

// Declares how the datasets look and depend on each other: sort order, fixed filters, master
// links, parent checks, forced field types and, at the end, the lookup fields, which need all
// their source datasets.
void TDataModule1::montar()
{
    auto ordem = [](db::Dataset& d, const char* campos) { d.SetIndexFieldNames(QLatin1String(campos)); };
    auto texto1 = [](const char* campo, Op op, const char* valor) {
        return Condition{QLatin1String(campo), op, QString::fromUtf8(valor)};
    };

    ordem(TClientes2, "Cliente");
    TClientes2.SetFilter(filtroClientes(QStringLiteral("F")));
    ordem(TFornecedores, "Fornecedor");
    // Suppliers and carriers share Cad_Fornecedores: "F" here and "T" in TTransportadores keep
    // them apart, while TFornecedores2 has no filter and sees both.
    TFornecedores.SetFilter({texto1("Transportador", Op::Eq, "F")});
    ordem(TFornecedores2, "Fornecedor");
    ordem(TProdutos, "Produto");
    // A price another workstation changed is not overwritten from the register.
    TProdutos.ColunasConferidas = core::ColunasPrecoProduto;
    // Cad_Produtos is divided by Servico: "F" here, "T" in TServicos and "I" in TServicosI.
    // TProdutos2 leaves out only the code 0000, so a lookup through it finds products and services
    // alike.
    TProdutos.SetFilter({texto1("Produto", Op::Ne, "0000"), texto1("Servico", Op::Eq, "F")});
    ordem(TFaturadores, "Descricao");
    ordem(TVendedores, "Vendedor");
    ordem(TGrupos, "Descricao");
    ordem(TOperacoes, "Operacao");
    ordem(TDespesas, "Despesa");
    TDespesas.SetFilter({texto1("Despesa", Op::Ne, "AU")});
    ordem(TProdutos2, "Produto");
    TProdutos2.SetFilter({texto1("Produto", Op::Ne, "0000")});
    ordem(TOperacoes2, "Operacao");
    ordem(TServicos, "Produto");
    TServicos.SetFilter({texto1("Produto", Op::Ne, "0000"), texto1("Servico", Op::Eq, "T")});
    ordem(TGruposDespesas, "Grupo");
    ordem(TSuperGruposDespesas, "Grupo");
    ordem(TGruposClientes, "Grupo");
    ordem(TSuperGruposProdutos, "Grupo");
    ordem(TGruposDespesas2, "Grupo");
    ordem(TSuperGruposDespesas2, "Grupo");
    ordem(TSuperGruposProdutos2, "Grupo");
    ordem(TProdutoFornecedor, "Fornecedor");
    TProdutoFornecedor.SetMaster(&TFornecedores, {{QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor")}});
    ordem(TGrupos2, "Grupo");
    ordem(TClientes, "Cliente");
    TClientes.SetFilter(filtroClientes(QStringLiteral("F")));
    // The index begins with the column of the master link and then sorts by product within the
    // client. TComissaoVendedores below is built the same way, with Desconto as the second column.
    ordem(TProdutoCliente, "Cliente;Produto");
    TProdutoCliente.SetMaster(&TClientes, {{QStringLiteral("Cliente"), QStringLiteral("Cliente")}});
    ordem(TCCorrente, "Cliente");
    TCCorrente.SetFilter(filtroClientes(QStringLiteral("T")));
    ordem(TPrevisaoVendas, "Cliente");
    TPrevisaoVendas.SetMaster(&TClientes, {{QStringLiteral("Cliente"), QStringLiteral("Cliente")}});
    ordem(TServicosI, "Produto");
    TServicosI.SetFilter({texto1("Produto", Op::Ne, "0000"), texto1("Servico", Op::Eq, "I")});
    ordem(TTransportadores, "Fornecedor");
    TTransportadores.SetFilter({texto1("Transportador", Op::Eq, "T")});
    ordem(TContatosClientes, "Cliente");
    TContatosClientes.SetMaster(&TClientes, {{QStringLiteral("Cliente"), QStringLiteral("Cliente")}});
    ordem(TContatosFornecedores, "Fornecedor");
    TContatosFornecedores.SetMaster(&TFornecedores, {{QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor")}});
    ordem(TEmpresa, "RazaoSocial");
    ordem(TGrupoVendedor, "GrupoVendedor");
    ordem(TAreasCliente, "Descricao");
    ordem(TGruposFornecedores, "Grupo");
    ordem(TComissaoVendedores, "Vendedor;Desconto");
    TComissaoVendedores.SetMaster(&TVendedores, {{QStringLiteral("Vendedor"), QStringLiteral("Vendedor")}});
    TVendedores2.SetFilter({texto1("Tipo", Op::Eq, "P")});
    ordem(TMetasVendedores, "Vendedor");
    TMetasVendedores.SetMaster(&TVendedores, {{QStringLiteral("Vendedor"), QStringLiteral("Vendedor")}});
    ordem(TMunicipiosIBGE, "UF");
    // Linked by state and not by a key: the dataset holds the municipalities of the current
    // client's UF. That is why the lookup CidadeIBGE and the function municipio find a name only
    // for a code of that state. The datasets for suppliers and the company work alike, each with
    // its own master.
    TMunicipiosIBGE.SetMaster(&TClientes, {{QStringLiteral("UF"), QStringLiteral("UF")}});
    ordem(TMunicipiosIBGEFornecedores, "UF");
    TMunicipiosIBGEFornecedores.SetMaster(&TFornecedores, {{QStringLiteral("UF"), QStringLiteral("UF")}});
    ordem(TMunicipiosIBGEEmpresa, "UF");
    TMunicipiosIBGEEmpresa.SetMaster(&TEmpresa, {{QStringLiteral("UF"), QStringLiteral("UF")}});
    ordem(TPlacas, "Chave");
    // A register's detail rows (contacts, products, forecasts, commissions,
    // goals) are written only while the client, supplier or salesman they
    // belong to is still there.
    for (db::Table* t : {&TProdutoFornecedor, &TProdutoCliente, &TPrevisaoVendas, &TContatosClientes,
                         &TContatosFornecedores, &TComissaoVendedores, &TMetasVendedores}) {
        // A parent is set only when the master is a table, lives in the same Database object as
        // the detail and is known to the schema. In the other cases the detail is left without
        // one.
        auto* mestre = dynamic_cast<db::Table*>(t->MasterSource());
        if (!mestre || &mestre->database() != &t->database() || !db::Schema::find(mestre->TableName())) continue;
        auto pai = std::make_shared<db::Parent>(mestre->database(), mestre->TableName());
        // The pairs come from the SetMaster calls above, so the parent check uses the same columns
        // as the master link and cannot drift from it.
        for (const auto& [campoMestre, campoDetalhe] : t->MasterLinks()) pai->link(campoMestre, campoDetalhe);
        t->SetParent(pai);
    }

    // Aggregates: money and dates the driver cannot tell on SQLite.
    QCAR.SetFieldType(QStringLiteral("CAR"), FieldType::Money);
    // The forced types also steer ConsultaPorChave::find, which converts each stored value by its
    // field's DataType; a type left out here would change what the lookup fields deliver.
    QCAR2.SetFieldType(QStringLiteral("TotalEmissao"), FieldType::Date);
    QMaxCompra.SetFieldType(QStringLiteral("DataCompra"), FieldType::DateTime);
    QEstoque.SetFieldType(QStringLiteral("Estoque"), FieldType::Float);
    QEstoque.SetFieldType(QStringLiteral("Volumes"), FieldType::Float);
    // The stock of the products of a window is summed by one grouped statement.
    QEstoque.DefinirLeituraVarias([this](const QStringList& produtos) {
        QHash<QString, QVariantList> r;
        // Products missing from this result get no entry in `r`, and LerVarias then notes them as
        // having no row. The three values inserted below stand in the order of QEstoque's fields,
        // since find copies them by position.
        const QHash<QString, estoque::Saldo> saldos = estoque::SaldosProdutos(Ravavozov, produtos);
        for (auto it = saldos.cbegin(); it != saldos.cend(); ++it)
            r.insert(it.key(), {it.key(), it->quantidade, it->volumes});
        return r;
    });
    // The path of a stock figure: TProdutos fetches a window, hands its new product codes to
    // LerVarias, and the lookup field Estoque declared below then finds the totals waiting in
    // memory instead of running a statement for each product.
    TProdutos.DefinirLeituraPorJanela(QStringLiteral("Produto"),
                                      [this](const QStringList& produtos) { QEstoque.LerVarias(produtos); });
    QUltimaVendaCliente.SetFieldType(QStringLiteral("DataVenda"), FieldType::DateTime);

    // Lookup fields: key field of the row -> dataset and field looked up.
    auto lk = [](db::Dataset& d, const char* nome, FieldType t, const char* chave, db::Dataset& fonte,
                 const char* chaveFonte, const char* resultado) {
        d.AddLookupField(QLatin1String(nome), t, QLatin1String(chave), fonte, QLatin1String(chaveFonte),
                         QLatin1String(resultado));
    };
    const FieldType T = FieldType::Text;
    // QCAR, QCAR2 and QUltimaVendaCliente have no reader for several keys, unlike QEstoque, so
    // their find runs a statement for each client asked about.
    lk(TClientes, "CAR", FieldType::Money, "Cliente", QCAR, "Cliente", "CAR");
    lk(TClientes, "CAR2", FieldType::Date, "Cliente", QCAR2, "Cliente", "TotalEmissao");
    lk(TClientes, "DataVenda", FieldType::DateTime, "Cliente", QUltimaVendaCliente, "Cliente", "DataVenda");
    lk(TClientes, "NomeVendedor", T, "Vendedor", TVendedores, "Vendedor", "Nome");
    lk(TClientes, "NomeVendedor2", T, "Vendedor2", TVendedores, "Vendedor", "Nome");
    // Vendedor2 feeds two fields. NomeVendedor2 takes the name from the unfiltered TVendedores,
    // NomePromotor only from sellers of Tipo "P", because TVendedores2 is filtered to them.
    lk(TClientes, "NomePromotor", T, "Vendedor2", TVendedores2, "Vendedor", "Nome");
    lk(TClientes, "PortadorDescricao", T, "Portador", TOperacoes, "Operacao", "Descricao");
    // Read a line like this one as: the client's Prazo is sought in TFaturadores.Faturador, and
    // the Descricao found there becomes the client's field TipoRecebimento.
    lk(TClientes, "TipoRecebimento", T, "Prazo", TFaturadores, "Faturador", "Descricao");
    lk(TClientes, "DescricaoGrupo", T, "Grupo", TGruposClientes, "Grupo", "Descricao");
    lk(TClientes, "DescricaoPlanoContas", T, "PlanoContas", QPlanoContasClientes, "Despesa", "Descricao");
    lk(TClientes, "DescricaoArea", T, "Area", TAreasCliente, "Area", "Descricao");
    lk(TClientes, "CidadeIBGE", T, "IBGECidade", TMunicipiosIBGE, "IBGECidade", "Cidade");
    lk(TClientes, "RazaoSocialTransportador", T, "Transportador", TTransportadores, "Fornecedor", "RazaoSocial");
    lk(TFornecedores, "DescricaoRecebimento", T, "TpRecebimento", TFaturadores, "Faturador", "Descricao");
    lk(TFornecedores, "DescricaoPlanoContas", T, "PlanoContas", QPlanoContasFornecedores, "Despesa", "Descricao");
    lk(TFornecedores, "DescricaoGrupo", T, "Grupo", TGruposFornecedores, "Grupo", "Descricao");
    lk(TFornecedores, "CidadeIBGE", T, "IBGECIdade", TMunicipiosIBGEFornecedores, "IBGECidade", "Cidade");
    lk(TTransportadores, "DescricaoRecebimento", T, "TpRecebimento", TFaturadores, "Faturador", "Descricao");
    lk(TProdutos, "DescGrupo", T, "Grupo", TGrupos, "Grupo", "Descricao");
    // Filled from the supplier's Fantasia, like the field below it. regrasProdutos copies this one
    // into the stored column DescricaoFornecedor, so a change here reaches the product rows at
    // their next post.
    lk(TProdutos, "RazaoSocial", T, "Codigo", TFornecedores, "Fornecedor", "Fantasia");
    lk(TProdutos, "Fantasia", T, "Codigo", TFornecedores, "Fornecedor", "Fantasia");
    lk(TProdutos, "DescricaoPlanoContas", T, "PlanoContas", QPlanoContasProdutos, "Despesa", "Descricao");
    lk(TProdutos, "Estoque", FieldType::Float, "Produto", QEstoque, "Produto", "Estoque");
    lk(TServicos, "DescricaoGrupo", T, "Grupo", TGrupos, "Grupo", "Descricao");
    lk(TVendedores, "GrupoDescricao", T, "GrupoVendedor", TGrupoVendedor, "GrupoVendedor", "Descricao");
    lk(TVendedores, "DescricaoArea", T, "Area", TAreasCliente, "Area", "Descricao");
    lk(TVendedores, "PlacaCavaloCadastro", T, "PlacaCavalo", TPlacas, "Chave", "Placa");
    lk(TVendedores, "PlacaCarretaCadastro", T, "PlacaCarreta", TPlacas, "Chave", "Placa");
    lk(TGrupos, "DescricaoSuperGrupo", T, "SuperGrupo", TSuperGruposProdutos, "Grupo", "Descricao");
    lk(TDespesas, "DescricaoGrupo", T, "Grupo", TGruposDespesas, "Grupo", "Descricao");
    lk(TGruposDespesas, "SuperDescricao", T, "SuperGrupo", TSuperGruposDespesas, "Grupo", "Descricao");
    lk(TCCorrente, "DescricaoPlanoContas", T, "PlanoContas", TDespesas, "Despesa", "Descricao");
    lk(TProdutoFornecedor, "DescricaoProduto", T, "Produto", TProdutos2, "Produto", "Descricao");
    lk(TProdutoCliente, "DescricaoProduto", T, "Produto", TProdutos2, "Produto", "Descricao");
    lk(TMetasVendedores, "DescricaoProduto", T, "Produto", TProdutos2, "Produto", "Descricao");
    // These three read from TProdutos, which leaves services out, while DescricaoProduto above
    // reads from TProdutos2. A service in a client's list therefore gets a description but no
    // unit, packing or application.
    lk(TProdutoCliente, "lkpfldUnidade", T, "Produto", TProdutos, "Produto", "Unidade");
    lk(TProdutoCliente, "lkpfldEmbalagem", T, "Produto", TProdutos, "Produto", "Embalagem");
    lk(TProdutoCliente, "lkpfldAplicacao", T, "Produto", TProdutos, "Produto", "Aplicacao");
    lk(TPrevisaoVendas, "DescricaoProduto", T, "Produto", TProdutos, "Produto", "Descricao");
    lk(TEmpresa, "CidadeIBGE", T, "IBGECidade", TMunicipiosIBGEEmpresa, "IBGECidade", "Cidade");

    // Opening the clients opens the accounts offered to clients and the
    // municipalities of the client's state.
    // (The municipalities follow the client's state, so they open once the
    // clients have their fields.)
    encadear(TClientes.BeforeOpen, [this](db::Dataset&) { QPlanoContasClientes.Open(); });
    encadear(TClientes.AfterOpen, [this](db::Dataset&) { TMunicipiosIBGE.Open(); });
}

// ---- rights

void TDataModule1::regrasDireitos()
{
    using A = AcaoGuardada;
    // A dataset with two actions needs both of them: a row of TProdutoCliente is posted only by a
    // user who passes GravarCliente and GravarProduto. For a dataset missing from this map no
    // right is checked here, and PodeAlterar answers true for it.
    m_direitos = {
        {&TClientes, {A::GravarCliente}},
        {&TPrevisaoVendas, {A::GravarCliente}},
        {&TContatosClientes, {A::GravarCliente}},
        {&TProdutoCliente, {A::GravarCliente, A::GravarProduto}},
        {&TFornecedores, {A::GravarFornecedor}},
        {&TTransportadores, {A::GravarFornecedor}},
        {&TProdutoFornecedor, {A::GravarFornecedor}},
        {&TContatosFornecedores, {A::GravarFornecedor}},
        {&TProdutos, {A::GravarProduto}},
        {&TServicos, {A::GravarProduto}},
        {&TGrupos, {A::GravarProduto}},
        {&TVendedores, {A::GravarVendedor}},
        {&TComissaoVendedores, {A::GravarVendedor}},
        {&TMetasVendedores, {A::GravarVendedor}},
        {&TOperacoes, {A::GravarOperacao}},
        {&TCCorrente, {A::GravarContaCorrente}},
        {&TDespesas, {A::GravarPlanoContas}},
        {&TFaturadores, {A::GravarFaturador}},
    };
    for (auto it = m_direitos.cbegin(); it != m_direitos.cend(); ++it) {
        // The map is keyed by const pointers so that the const methods DireitosDe and PodeAlterar
        // can search it. The objects are non-const members of this module, which makes the cast
        // back legal.
        auto* ds = const_cast<db::Dataset*>(it.key());
        const QList<AcaoGuardada> exigidas = it.value();
        // Checked again at every post and delete, for the user logged in
        // then: a data source that edits by itself must not let a user
        // without the right change rows by typing, nor a window opened by
        // another user let him post or delete. Bulk code (AlteracaoInterna)
        // runs under its own window's right.
        const auto verificar = [this, exigidas](db::Dataset&) {
            if (AlteracaoInterna) return;
            for (AcaoGuardada a : exigidas)
                if (!acoes::Verificar(a)) throw db::Abort{};
        };
        // Chained ahead of the field rules and the delete question, so a user without the right is
        // stopped before a rule writes to the row or a box asks for confirmation.
        encadear(ds->BeforePost, verificar);
        encadear(ds->BeforeDelete, verificar);
    }
    // Under profiles 6 and 9 a client's credit limit is the administrator's:
    // the window shows it read-only to the others, and its change is refused
    // as it is written, to whoever is logged in then.
    encadear(TClientes.AfterEdit, [this](db::Dataset& d) { m_limiteLido = d.FieldByName(QStringLiteral("Limite")).Value(); });
    // A new row has no earlier limit. With null kept here, leaving the limit empty counts as no
    // change, and entering one does.
    encadear(TClientes.AfterInsert, [this](db::Dataset&) { m_limiteLido = QVariant(); });
    encadear(TClientes.BeforePost, [this](db::Dataset& d) {
        if (AlteracaoInterna || !(perfil::Ativo(6) || perfil::Ativo(9))) return;
        const db::Field& limite = d.FieldByName(QStringLiteral("Limite"));
        // Null is told apart from a value before the comparison. Null to null is no change, null
        // to 500 and 500 to null are changes, and 500 to 500 is none; only a change asks for the
        // right.
        const bool mudou = limite.IsNull() ? !m_limiteLido.isNull() : (m_limiteLido.isNull() || limite.Value() != m_limiteLido);
        if (mudou && !acoes::Verificar(AcaoGuardada::AlterarLimiteCliente)) throw db::Abort{};
    });
}

// Gathers the rights behind the dataset's actions, without repeats and in the order they are first
// met. A dataset without an entry gives an empty list.
QList<Direito> TDataModule1::DireitosDe(const db::Dataset& ds) const
{
    QList<Direito> r;
    for (AcaoGuardada a : m_direitos.value(&ds))
        for (Direito d : acoes::De(a).direitos)
            if (!r.contains(d)) r << d;
    return r;
}

// Lets a caller ask beforehand whether the user may change the dataset; the handlers on BeforePost
// and BeforeDelete still check for themselves. The first missing action settles it.
bool TDataModule1::PodeAlterar(const db::Dataset& ds) const
{
    for (AcaoGuardada a : m_direitos.value(&ds))
        if (!acoes::Tem(a)) return false;
    return true;
}

// ---- codes

QString TDataModule1::maiorCodigo(const QString& tabela, const QString& campo, const QList<core::Condicao>& condicoes)
{
    // Table and column come from the fixed rules below; the conditions are
    // column comparisons with bound values.
    core::ComandoSQL comando(QStringLiteral("SELECT MAX(%1) FROM %2").arg(campo, tabela));
    for (const core::Condicao& c : condicoes) comando.usar(c);
    db::sql::Statement q = db::sql::exec(Ravavozov, comando.texto(), comando.valores());
    // MAX over no rows still returns one row, holding NULL, so an empty table is recognised by
    // isNull below and not here. Both ways lead to an empty string, which the code rules pass on
    // as "no code yet".
    if (!q->next()) return {};
    const QVariant v = q->value(0);
    return v.isNull() ? QString() : v.toString().trimmed();
}

namespace {
// True when `a` is not lower than `b` as whole numbers; a code that is not a
// number counts as not lower, so that the code rule reports it.
bool naoMenor(const QString& a, const QString& b)
{
    // Compared as numbers, so leading zeros do not matter: 12 against 13 is lower, 13 against 13
    // is not, and "12A" counts as not lower. A `b` that is no number reads as 0.
    bool ok = false;
    const qlonglong na = a.toLongLong(&ok);
    return !ok || na >= b.toLongLong();
}
}

void TDataModule1::regrasCodigos()
{
    // BeforeInsert computes the code shown while the row is typed, OnNewRecord
    // writes it; the table takes it again when it writes the row.
    auto regra = [](TabelaDM& t, const char* campo, std::function<QString()> calcula) {
        // These two members are what TabelaDM::insertRow works with when it takes the code again;
        // without them the proposed code would be written as it stands.
        t.CampoCodigo = QLatin1String(campo);
        t.RegraCodigo = calcula;
        // The next code, from the BeforeInsert to the OnNewRecord of one insert.
        auto proximo = std::make_shared<QString>();
        // Computed before the insert begins, so a rule that fails ends it through recusar and
        // OnNewRecord is not reached with half a code.
        encadear(t.BeforeInsert, [calcula, proximo](db::Dataset&) {
            try {
                *proximo = calcula();
            } catch (const db::Error& e) {
                // The string is shared by all inserts of this table. Emptying it keeps the code of
                // an earlier insert from lingering after a failed calculation.
                proximo->clear();
                recusar(e.mensagem());
            }
        });
        encadear(t.OnNewRecord, [&t, campo, proximo](db::Dataset& d) {
            // Set even when the code is empty. insertRow then knows that nothing was proposed and
            // keeps whatever the user types, instead of comparing with the code of an earlier
            // insert.
            t.CodigoDaInclusao = *proximo;
            if (!proximo->isEmpty()) gravar(d, campo, *proximo);
        });
    };
    // Highest code of a table, then the next one.
    auto simples = [this](const char* cadastro, const char* tabela, const char* campo, const char* primeiro,
                          int largura, int maximo, std::function<QList<core::Condicao>()> condicoes = {}) {
        // The returned function runs long after this method has ended and holds copies of the char
        // pointers, so the callers below must pass string literals. The conditions are asked for
        // at each run and not now, because for contacts they depend on the client or supplier
        // current at that time.
        return [=, this]() {
            const QString ultimo = maiorCodigo(QLatin1String(tabela), QLatin1String(campo),
                                               condicoes ? condicoes() : QList<core::Condicao>());
            return regras::ProximoCodigo(QString::fromUtf8(cadastro), ultimo, QLatin1String(primeiro), largura,
                                         maximo);
        };
    };

    // Clients and internal current accounts share one numbering in Cad_Clientes.
    const int lc = largura(QStringLiteral("Cad_Clientes"), QStringLiteral("Cliente"));
    auto ultimo = [this](const char* cc) {
        return maiorCodigo(QStringLiteral("Cad_Clientes"), QStringLiteral("Cliente"), condicoesClientes(QLatin1String(cc)));
    };
    // The new code must lie above both ranges of Cad_Clientes. With clients up to 41 the first
    // result is 42; if the accounts reach 50, 50 is not lower than 42 and the code is taken after
    // 50, while accounts up to 30 leave 42 standing. An account numbered exactly 42 must also
    // trigger the second step, since 42 would clash with it; hence "not lower" and not "higher".
    regra(TClientes, "Cliente", [=] {
        QString c = regras::ProximoCodigo(QStringLiteral("clientes"), ultimo("F"), QStringLiteral("00001"), 0, lc);
        const QString cc = ultimo("T");
        if (!cc.isEmpty() && naoMenor(cc, c))
            c = regras::ProximoCodigo(QStringLiteral("clientes"), cc, QStringLiteral("00001"), 0, lc);
        return c;
    });
    // The same two-range rule for accounts, also starting from the highest client; it differs in
    // its first code and in the width of 4. Both rules have to read both ranges, or a client and
    // an account could be given the same key.
    regra(TCCorrente, "Cliente", [=] {
        const QString nome = QStringLiteral("contas correntes");
        QString c = regras::ProximoCodigo(nome, ultimo("F"), QStringLiteral("0001"), 4, lc);
        const QString cc = ultimo("T");
        if (!cc.isEmpty() && naoMenor(cc, c)) c = regras::ProximoCodigo(nome, cc, QStringLiteral("0001"), 4, lc);
        return c;
    });
    // Carriers count too: suppliers and carriers share one numbering.
    regra(TFornecedores, "Fornecedor",
          simples("fornecedores", "Cad_Fornecedores", "Fornecedor", "00001", 0,
                  largura(QStringLiteral("Cad_Fornecedores"), QStringLiteral("Fornecedor"))));
    regra(TFaturadores, "Faturador", simples("recebimentos", "Cad_Faturadores", "Faturador", "01", 2, 2));
    // montar sorts this register by Descricao; from an insert on it is sorted by code, the column
    // the new row is numbered by.
    encadear(TFaturadores.BeforeInsert, [](db::Dataset& d) { d.SetIndexFieldNames(QStringLiteral("Faturador")); });
    // Products and services share one numbering; codes are typed unless
    // ProdutoAutomatico is "Sim".
    auto produto = [this, lp = largura(QStringLiteral("Cad_Produtos"), QStringLiteral("Produto"))]() {
        // An empty answer means the code is typed: OnNewRecord writes nothing and insertRow takes
        // the plain path. ProdutoAutomatico and ProdutosDigito are read at each call through
        // `this`, since DataModule1Create fills them only after these rules are in place. The
        // column width can be captured at once because it comes from the schema.
        if (ProdutoAutomatico != u"Sim") return QString();
        const QString u = maiorCodigo(QStringLiteral("Cad_Produtos"), QStringLiteral("Produto"),
                                      {{QStringLiteral("Produto"), core::Operador::Diferente, QStringLiteral("0000")}});
        return regras::ProximoCodigo(QStringLiteral("produtos"), u, ZerosEsquerdaCurto(1, ProdutosDigito),
                                     ProdutosDigito, lp);
    };
    regra(TProdutos, "Produto", produto);
    regra(TServicos, "Produto", produto);
    regra(TVendedores, "Vendedor",
          simples("motoristas", "Cad_Vendedor", "Vendedor", "00001", 0,
                  largura(QStringLiteral("Cad_Vendedor"), QStringLiteral("Vendedor"))));
    // montar already sorts by Vendedor; this brings that order back if it has been changed in the
    // meantime.
    encadear(TVendedores.BeforeInsert, [](db::Dataset& d) { d.SetIndexFieldNames(QStringLiteral("Vendedor")); });
    regra(TGruposClientes, "Grupo", simples("grupos de clientes", "Cad_GruposClientes", "Grupo", "01", 2, 2));
    regra(TAreasCliente, "Area",
          simples("áreas", "AreasCliente", "Area", "001", 0, largura(QStringLiteral("AreasCliente"), QStringLiteral("Area"))));
    // Contacts are numbered within their client or supplier.
    regra(TContatosClientes, "Contato",
          simples("contatos", "ContatosClientes", "Contato", "01", 2, 2, [this] {
              // The client is read when the contact is inserted, which gives each client a
              // numbering of its own. While TClientes is closed there is no field to read, and the
              // condition compares with an empty text instead.
              return QList<core::Condicao>{{QStringLiteral("Cliente"), core::Operador::Igual,
                                            TClientes.Active() ? TClientes.FieldByName(QStringLiteral("Cliente")).AsString() : QString()}};
          }));
    regra(TContatosFornecedores, "Contato",
          simples("contatos", "ContatosFornecedores", "Contato", "01", 2, 2, [this] {
              return QList<core::Condicao>{{QStringLiteral("Fornecedor"), core::Operador::Igual,
                                            TFornecedores.Active() ? TFornecedores.FieldByName(QStringLiteral("Fornecedor")).AsString() : QString()}};
          }));
    regra(TOperacoes, "Operacao", simples("operações", "Operacoes", "Operacao", "01", 2, 2));
    regra(TGrupos, "Grupo", simples("grupos de produtos", "Cad_Grupos", "Grupo", "0001", 4, 4));
    regra(TGruposDespesas, "Grupo", simples("centros de custos", "Cad_GruposDespesas", "Grupo", "01", 2, 2));
    regra(TSuperGruposDespesas, "Grupo",
          simples("supergrupos de centros de custos", "Cad_SuperGruposDespesas", "Grupo", "01", 2, 2));
    regra(TSuperGruposProdutos, "Grupo",
          simples("supergrupos de produtos", "Cad_SuperGruposProdutos", "Grupo", "01", 2, 2));
}

// ---- clients

namespace {
// A tax number typed into its mask: empty when nothing but the mask's
// literals and blanks is left.
bool semNumero(const QString& cgc)
{
    // A mask with nothing typed, such as "  .   .   /    -  ", gives true, and so does an empty
    // text. A single digit or letter is enough for false; whether the number is complete is not
    // tested here.
    for (QChar c : cgc)
        if (!QStringLiteral(" ._-/").contains(c)) return false;
    return true;
}

// Writes a text cut to the column's width (the stored width wins).
void gravarTexto(db::Dataset& d, const char* campo, const QString& valor)
{
    db::Field& f = d.FieldByName(QLatin1String(campo));
    // Needed where one column is copied into another that may be narrower, as Endereco into Banco2
    // or the user's name into Empresa. A Size of 0 or less means no limit, and the text is written
    // whole.
    f.SetValue(f.Size() > 0 ? PrimeirosCaracteres(valor, f.Size()) : valor);
}

// Name of a municipality by its code, through the dataset that lists the
// municipalities of the row's state; empty when it is not there.
QString municipio(db::Dataset& municipios, const QString& codigo)
{
    if (codigo.trimmed().isEmpty()) return {};
    return municipios.Lookup(QStringLiteral("IBGECidade"), codigo, QStringLiteral("Cidade")).toString();
}

void estadoAlterado(db::Dataset& d)
{
    // Only a row being edited is marked "2". One being inserted keeps the "1" its OnNewRecord
    // wrote, so a new row and a changed one stay distinguishable.
    if (d.state() == db::State::Edit) gravar(d, "Estado", QStringLiteral("2"));
}
}

void TDataModule1::regrasClientes()
{
    encadear(TClientes.OnNewRecord, [this](db::Dataset& d) {
        if (DataCadastroClienteAutomatico) gravar(d, "Nascimento", hoje());
        gravarTexto(d, "Empresa", UsuarioLogado());
        gravar(d, "Estado", QStringLiteral("1"));
        gravar(d, "Consumidor", QStringLiteral("F"));
        gravar(d, "Bloqueio", QStringLiteral("F"));
        gravar(d, "MalaDireta", QStringLiteral("T"));
        gravar(d, "IncideIS", QStringLiteral("T"));
    });
    // Starting an edit switches the checks on again, so bulk code working on clients has to set
    // AlteracaoInterna after the Edit, not before it.
    encadear(TClientes.BeforeEdit, [this](db::Dataset&) { AlteracaoInterna = false; });
    encadear(TClientes.BeforePost, [this](db::Dataset& d) {
        // Stands before the exit for bulk code, so rows changed in bulk are marked as changed too.
        // What follows that exit, checks and automatic values alike, applies to interactive posts
        // alone.
        estadoAlterado(d);
        if (AlteracaoInterna) return;
        // The city is the name of the chosen municipality; a city typed
        // without a municipality code is kept.
        const QString cidade = municipio(TMunicipiosIBGE, texto(d, "IBGECidade"));
        if (!cidade.isEmpty()) gravarTexto(d, "Cidade", cidade);
        // Has to stay above the check of Inscricao below: a client of Tipo "F" with a blank field
        // passes it thanks to the "ISENTO" written here.
        if (vazio(d, "Inscricao") && texto(d, "Tipo") == u"F") gravar(d, "Inscricao", QStringLiteral("ISENTO"));
        const bool cnpj = CNPJObrigatorio == u"Sim";
        if (vazio(d, "Nome")) recusar(QStringLiteral("O nome do cliente precisa ser informado."));
        // Asked only where CNPJObrigatorio is "Sim". A client whose UF is "EX" may go without the
        // number, and a mask left unfilled counts as no number.
        if (cnpj && semNumero(texto(d, "CGC")) && texto(d, "UF") != u"EX")
            recusar(QStringLiteral("O CNPJ do cliente precisa ser informado."));
        if (cnpj && vazio(d, "Inscricao")) recusar(QStringLiteral("A Inscrição do cliente precisa ser informada."));
        if (vazio(d, "Fone")) recusar(QStringLiteral("O telefone do cliente precisa ser informado."));
        if (vazio(d, "Endereco")) recusar(QStringLiteral("O endereço do cliente precisa ser informado."));
        if (vazio(d, "UF")) recusar(QStringLiteral("A UF do cliente precisa ser informada."));
        // An empty address has no "@" either, so this check also makes the e-mail a required
        // field.
        if (!texto(d, "EMail").contains(u'@')) recusar(QStringLiteral("O EMail do cliente não é válido."));
        // Keeps the row within the filter of TClientes; with "T" it would move to the register of
        // internal accounts, which lives in the same table.
        gravar(d, "CCorrente", QStringLiteral("F"));
        // Null fields are passed over, because trimming and writing one back would turn it into an
        // empty text.
        for (const char* c : {"Nome", "Endereco", "Bairro", "Cidade"})
            if (!d.FieldByName(QLatin1String(c)).IsNull()) gravar(d, c, texto(d, c).trimmed());
        // The billing address that slips print, from the main address.
        if (vazio(d, "Banco2")) {
            // Copied only while Banco2 is blank, so a billing address already there is kept and a
            // later change of the main address does not reach it. The block stands after the city
            // rule and the trimming, so the copies take the final texts, each cut to its own
            // column.
            gravarTexto(d, "Banco2", texto(d, "Endereco"));
            gravarTexto(d, "RefPessoal1", texto(d, "Bairro"));
            gravarTexto(d, "RefPessoal2", texto(d, "Cidade"));
            gravarTexto(d, "AG2", texto(d, "UF"));
            gravarTexto(d, "CC2", texto(d, "CEP"));
            gravarTexto(d, "RefComercial1", texto(d, "Fone") + u'/' + texto(d, "Fax"));
        }
        gravar(d, "Sincronizacao", hoje());
    });
    // The switch lasts for one row: a post or a cancel turns it off, and a bulk loop must set it
    // again for the next client. Without this, the user's next new client would be saved
    // unchecked.
    for (db::Dataset::Event* e : {&TClientes.AfterPost, &TClientes.AfterCancel})
        encadear(*e, [this](db::Dataset&) { AlteracaoInterna = false; });

    // Tax-number mask by person type, unless the installation types them free.
    auto mascaraCliente = [this](db::Dataset& d) {
        // An empty register has no current row and therefore no Tipo to read. Where MascaraPorTipo
        // has no mask for the type, the last one stays in use.
        if (SemMascaraCNPJ || !d.CurrentRow()) return;
        if (auto m = regras::MascaraPorTipo(texto(d, "Tipo"))) MascaraCGCClientes = *m;
    };
    encadear(TClientes.AfterScroll, mascaraCliente);
    encadear(TClientes.AfterOpen, [mascaraCliente](db::Dataset& d) {
        // A plain assignment, not a chain: it replaces whatever handler the field had. With it the
        // mask follows a type changed in the row being typed, where no scroll takes place.
        d.FieldByName(QStringLiteral("Tipo")).OnChange = [mascaraCliente](db::Field& f) { mascaraCliente(f.DataSet()); };
    });

    // Keeps an account posted through this dataset within its own filter and out of the clients'
    // register.
    encadear(TCCorrente.BeforePost, [](db::Dataset& d) { gravar(d, "CCorrente", QStringLiteral("T")); });
}

// ---- suppliers and sellers

void TDataModule1::regrasFornecedores()
{
    // There is no exit for AlteracaoInterna here, so bulk changes to suppliers must satisfy these
    // checks as well. The checks end at the first failure, and the columns written below are set
    // only after they have passed.
    encadear(TFornecedores.BeforePost, [this](db::Dataset& d) {
        if (vazio(d, "RazaoSocial")) recusar(QStringLiteral("A razão social do Fornecedor precisa ser informado."));
        if (CNPJObrigatorio == u"Sim" && semNumero(texto(d, "CGC")))
            recusar(QStringLiteral("O CNPJ do Fornecedor precisa ser informado."));
        if (vazio(d, "Inscricao")) recusar(QStringLiteral("A Inscrição do Fornecedor precisa ser informada."));
        if (vazio(d, "Fone")) recusar(QStringLiteral("O telefone do Fornecedor precisa ser informado."));
        if (vazio(d, "Endereco")) recusar(QStringLiteral("O endereço do Fornecedor precisa ser informado."));
        if (vazio(d, "UF")) recusar(QStringLiteral("A UF do Fornecedor precisa ser informada."));
        gravar(d, "Sincronizacao", hoje());
        // Keeps the row in this register; with "T" it would belong to TTransportadores.
        gravar(d, "Transportador", QStringLiteral("F"));
        gravarTexto(d, "Responsavel", UsuarioLogado());
        const QString cidade = municipio(TMunicipiosIBGEFornecedores, texto(d, "IBGECIdade"));
        if (!cidade.isEmpty()) gravarTexto(d, "Cidade", cidade);
    });
    // Suppliers switch the mask at every scroll and type change.
    auto mascaraFornecedor = [this](db::Dataset& d) {
        if (!d.CurrentRow()) return;
        if (auto m = regras::MascaraPorTipo(texto(d, "Tipo"))) MascaraCGCFornecedores = *m;
    };
    encadear(TFornecedores.AfterScroll, mascaraFornecedor);
    encadear(TFornecedores.AfterOpen, [mascaraFornecedor](db::Dataset& d) {
        d.FieldByName(QStringLiteral("Tipo")).OnChange = [mascaraFornecedor](db::Field& f) {
            mascaraFornecedor(f.DataSet());
        };
    });
    // Sellers switch it when their type changes.
    encadear(TVendedores.AfterOpen, [this](db::Dataset& d) {
        d.FieldByName(QStringLiteral("Tipo")).OnChange = [this](db::Field& f) {
            if (auto m = regras::MascaraPorTipo(f.AsString())) MascaraCPFVendedores = *m;
        };
    });
}

// ---- the city of a state

namespace {
// The state of a municipality by its code; empty when the code is none of
// the list's.
QString ufDoMunicipio(db::Database& banco, const QString& codigo)
{
    // Queries the table itself, because the linked datasets hold only the cities of the current
    // state and could not tell which other state a code belongs to. A blank or unknown code gives
    // an empty text, which the callers below treat differently.
    if (codigo.trimmed().isEmpty()) return {};
    db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT UF FROM MunicipiosIBGE WHERE IBGECidade = ?"), {codigo.trimmed()});
    return q->next() ? q->value(0).toString().trimmed() : QString();
}
}

void TDataModule1::regrasCidades()
{
    // The company, the clients and the suppliers name their city by its
    // municipality code, chosen from the cities of their state: the fiscal
    // documents send both, and the authority refuses a code of another
    // state. A new state takes the old city away; a row whose city lies in
    // another state is not saved.
    struct Registro {
        TabelaDM* tabela;
        // Kept for each register because the suppliers' column is spelled IBGECIdade and the other
        // two IBGECidade.
        const char* codigo;
        bool emLote;   // bulk edits (AlteracaoInterna) skip the register's checks
    };
    for (const Registro r : {Registro{&TEmpresa, "IBGECidade", false}, Registro{&TClientes, "IBGECidade", true},
                             Registro{&TFornecedores, "IBGECIdade", false}}) {
        // Copied out of the loop variable, which is gone by the time the handlers run. The pointer
        // names a string literal and stays valid.
        const char* codigo = r.codigo;
        encadear(r.tabela->AfterOpen, [this, codigo](db::Dataset& d) {
            db::Field& uf = d.FieldByName(QStringLiteral("UF"));
            // Chained by hand, since encadear serves dataset events and this is a field's. The
            // lambda captures the old handler before the assignment replaces it.
            uf.OnChange = [this, codigo, antes = uf.OnChange](db::Field& f) {
                if (antes) antes(f);
                db::Dataset& ds = f.DataSet();
                const QString cidade = texto(ds, codigo);
                // With a city of SP chosen, changing the UF to RJ clears code and name, while
                // setting it to SP again leaves them. A code the table does not know has an empty
                // state, so it differs from any filled UF and is cleared as well. Without a code
                // nothing happens, and a city typed by hand is kept.
                if (cidade.trimmed().isEmpty() || ufDoMunicipio(Ravavozov, cidade) == f.AsString().trimmed()) return;
                gravar(ds, codigo, QVariant());
                gravar(ds, "Cidade", QVariant());
            };
        });
        encadear(r.tabela->BeforePost, [this, codigo, emLote = r.emLote](db::Dataset& d) {
            if (emLote && AlteracaoInterna) return;
            const QString uf = texto(d, "UF").trimmed();
            const QString daCidade = ufDoMunicipio(Ravavozov, texto(d, codigo));
            // Only a code whose state is found can contradict the UF; a blank or unknown one
            // passes. A city of SP with the UF left blank is refused, and the message then says
            // "em branco" for the state.
            if (!daCidade.isEmpty() && daCidade != uf)
                recusar(QStringLiteral("A cidade escolhida é de %1, não da UF %2: escolha a cidade de novo.")
                            .arg(daCidade, uf.isEmpty() ? QStringLiteral("em branco") : uf));
        });
    }
}

// ---- products and services

void TDataModule1::regrasProdutos()
{
    encadear(TProdutos.OnNewRecord, [](db::Dataset& d) {
        gravar(d, "Estado", QStringLiteral("1"));
        gravar(d, "Tabela", QStringLiteral("T"));
        gravar(d, "Inativo", QStringLiteral("F"));
        gravar(d, "ReducaoBaseCompra", 0.0);
    });
    // The code as it stood when the edit began; once the user types over it, the field no longer
    // shows it.
    encadear(TProdutos.BeforeEdit, [this](db::Dataset& d) { ProdutoAnterior = texto(d, "Produto"); });
    encadear(TProdutos.BeforePost, [this](db::Dataset& d) {
        estadoAlterado(d);
        gravar(d, "Sincronizacao", hoje());
        gravar(d, "Servico", QStringLiteral("F"));
        // This column and the next hold copies of lookup texts, renewed at each post. They stand
        // above the exit for bulk code, so an import refreshes them too, and are cut to the width
        // of their columns.
        gravarTexto(d, "DescricaoFornecedor", texto(d, "RazaoSocial"));
        gravarTexto(d, "DescricaoGrupo", texto(d, "DescGrupo"));
        // Covers rows that did not get the 0.0 of OnNewRecord, such as older ones being edited, so
        // that a null does not go through a post.
        if (d.FieldByName(QStringLiteral("ReducaoBaseCompra")).IsNull()) gravar(d, "ReducaoBaseCompra", 0.0);
        // Bulk code (price import, cost updates) writes rows without their
        // window's validation.
        if (AlteracaoInterna) return;
        // Under profile 81 a product may be saved without a Codigo, the column that links it to
        // its supplier in the lookups; the four checks after it know no exception.
        if (vazio(d, "Codigo") && !perfil::Ativo(81)) recusar(QStringLiteral("Fabricante é um campo obrigatório"));
        if (vazio(d, "Grupo")) recusar(QStringLiteral("Grupo é um campo obrigatório"));
        if (vazio(d, "ST")) recusar(QStringLiteral("ST (situação tributária) é um campo obrigatório"));
        if (vazio(d, "CF")) recusar(QStringLiteral("CF (classificação fiscal) é um campo obrigatório"));
        if (vazio(d, "Unidade")) recusar(QStringLiteral("Unidade é um campo obrigatório"));
    });
    // As with clients, the switch ends with the row. TProdutos does not reset it in BeforeEdit,
    // though, so for products it may be set before the Edit as well as after it.
    for (db::Dataset::Event* e : {&TProdutos.AfterPost, &TProdutos.AfterCancel})
        encadear(*e, [this](db::Dataset&) { AlteracaoInterna = false; });

    // Services live in the same table as products but do not go through the required-field checks
    // of TProdutos. Servico "T" keeps the row in this dataset's filter.
    encadear(TServicos.BeforePost, [](db::Dataset& d) {
        gravar(d, "Servico", QStringLiteral("T"));
        gravar(d, "Tabela", QStringLiteral("T"));
        gravar(d, "Margem", 0.0);
        // Renewed from Preco_Tabela at each post, so a different value entered in Grosso does not
        // survive.
        gravar(d, "Grosso", d.FieldByName(QStringLiteral("Preco_Tabela")).Value());
        gravar(d, "Sincronizacao", hoje());
    });
}

// ---- the other registers

void TDataModule1::regrasOutros()
{
    encadear(TFaturadores.OnNewRecord, [](db::Dataset& d) {
        gravar(d, "TaxaBoleto", QStringLiteral("F"));
        gravar(d, "Boleto", QStringLiteral("T"));
    });
    encadear(TOperacoes.OnNewRecord, [](db::Dataset& d) {
        gravar(d, "Cartorio", QStringLiteral("F"));
        gravar(d, "DiasProtesto", 5);
    });
    encadear(TGrupos.OnNewRecord, [](db::Dataset& d) { gravar(d, "Estado", QStringLiteral("1")); });
    encadear(TGrupos.BeforePost, [](db::Dataset& d) {
        estadoAlterado(d);
        gravar(d, "Sincronizacao", hoje());
    });
    encadear(TGruposClientes.OnNewRecord, [](db::Dataset& d) { gravar(d, "Estado", QStringLiteral("1")); });
    encadear(TGruposClientes.BeforePost, [](db::Dataset& d) {
        estadoAlterado(d);
        gravar(d, "Sincronizacao", hoje());
        // A group without a description is dropped without a word.
        if (vazio(d, "Descricao")) {
            // The Cancel takes the dataset out of its insert or edit, and the Abort stops the post
            // that is still running. With the Abort alone the user would be left in a blank row
            // that cannot be saved.
            d.Cancel();
            throw db::Abort{};
        }
    });
    for (db::Dataset::Event* e : {&TDespesas.AfterPost, &TDespesas.AfterCancel})
        encadear(*e, [this](db::Dataset&) { AlteracaoInterna = false; });
}

// ---- deletion checks

void TDataModule1::confirmarExclusao(TabelaDM& t, const std::function<QString()>& verificar)
{
    // The question comes before the transaction, so no table is held while the user makes up his
    // mind. When the check passes, the handler returns with the transaction still open:
    // TabelaDM::deleteRow finds it and commits it together with the delete.
    encadear(t.BeforeDelete, [&t, verificar](db::Dataset&) {
        if (!ui::Confirmar(regras::MensagemExcluir)) throw db::Abort{};
        if (!verificar) return;
        // The check and the delete run in one transaction: a row that uses
        // this one cannot slip in between.
        t.IniciarExclusao();
        QString recusa;
        try {
            recusa = verificar();
        } catch (...) {
            // A check that throws must let go of the tables; otherwise the transaction would sit
            // in m_exclusao and keep writers waiting although no delete follows.
            t.DesfazerExclusao();
            throw;
        }
        if (!recusa.isEmpty()) {
            // Released before the message, because recusar waits for the user to close the box and
            // then throws. The other way round, the tables would stay held for as long as the box
            // is open.
            t.DesfazerExclusao();
            recusar(recusa);
        }
    });
}

void TDataModule1::regrasExclusao()
{
    // Does `tabela` hold a row whose `campo` is `valor`? (exact text)
    auto usado = [this](const char* tabela, const char* campo, const QString& valor) {
        const db::Backend b = Ravavozov.backend();
        // The column stands both in the SELECT and in the WHERE, and only the value is bound: for
        // clients the core reads SELECT Cliente FROM CAReceber WHERE Cliente = ?. limitHead and
        // limitTail add the one-row limit, at the front or at the end; a single row is enough to
        // prove the use.
        const QString sql = QStringLiteral("%1%2 FROM %3 WHERE %2 = ?%4")
                                .arg(db::sql::limitHead(b, 1), QLatin1String(campo), QLatin1String(tabela),
                                     db::sql::limitTail(b, 1));
        db::sql::Statement q = db::sql::exec(Ravavozov, sql, {valor});
        // A match on an empty value does not count, so a row with a blank code is not kept from
        // deletion by rows whose column is blank.
        return q->next() && !q->value(0).toString().isEmpty();
    };

    // The balance-sheet accounts are neither deleted (not even asked) nor changed.
    encadear(TDespesas.BeforeDelete, [](db::Dataset& d) {
        // Has to be chained before the confirmarExclusao call for TDespesas below, as the handlers
        // run in that order; otherwise the user would confirm first and be refused afterwards.
        if (regras::ContaBalanco(texto(d, "Despesa")))
            recusar(QStringLiteral("Não é possível excluir contas do balanço patrimonial"));
    });
    encadear(TDespesas.BeforeEdit, [](db::Dataset& d) {
        if (regras::ContaBalanco(texto(d, "Despesa")))
            recusar(QStringLiteral("Não é possível alterar contas do balanço patrimonial"));
    });

    // A title of whatever state blocks the delete, received and cancelled ones included, since
    // `usado` looks at the client's code alone. QCAR is no substitute for this check, because it
    // sums only open titles.
    confirmarExclusao(TClientes, [this, usado] {
        return usado("CAReceber", "Cliente", texto(TClientes, "Cliente"))
            ? QStringLiteral("Não é possível excluir clientes com títulos em CAR.")
            : QString();
    });
    confirmarExclusao(TFaturadores, [this, usado] {
        // Read when the handler runs, so it is the code of the row being deleted. Two tables are
        // searched, and the first hit decides the message: a code used in both is reported for
        // CAR.
        const QString codigo = texto(TFaturadores, "Faturador");
        if (usado("CAReceber", "Tipo", codigo)) return QStringLiteral("Não é possível excluir Recebimento com títulos em CAR.");
        if (usado("CAPagar", "Tipo", codigo)) return QStringLiteral("Não é possível excluir Recebimento com títulos em CAP.");
        return QString();
    });
    confirmarExclusao(TProdutos, [this, usado] {
        return usado("Estoque", "Produto", texto(TProdutos, "Produto"))
            ? QStringLiteral("Não é possível excluir produto com movimentação.")
            : QString();
    });
    confirmarExclusao(TOperacoes, [this, usado] {
        return usado("Caixa", "Operacao", texto(TOperacoes, "Operacao"))
            ? QStringLiteral("Impossível excluir, em uso na tabela caixa.")
            : QString();
    });
    confirmarExclusao(TDespesas, [this, usado] {
        return usado("Caixa", "Despesa", texto(TDespesas, "Despesa"))
            ? QStringLiteral("Impossível excluir, em uso na tabela caixa.")
            : QString();
    });
    // The confirmation only.
    for (TabelaDM* t : {&TCCorrente, &TFornecedores, &TTransportadores, &TProdutos2, &TServicos, &TServicosI,
                        &TVendedores, &TGrupos, &TGruposClientes, &TGruposDespesas, &TGruposDespesas2,
                        &TSuperGruposDespesas, &TSuperGruposDespesas2, &TSuperGruposProdutos, &TContatosClientes,
                        &TContatosFornecedores, &TMetasVendedores})
        confirmarExclusao(*t);
}

// ---- creation

void TDataModule1::DataModule1Create()
{
    // Runs once the rules are attached. They read these members when an event fires and not when
    // they are built, so filling them this late is enough.
    ui::ExecutarAcao([&] {
        // 1. Register options.
        const config::AjustesInstalacao& ajustes = config::Instalacao();
        ProdutoAutomatico = ajustes.ProdutoAutomatico;
        const QString digito = ajustes.ProdutosDigito;
        CNPJObrigatorio = ajustes.CNPJObrigatorio;
        const QString baixa = ajustes.BaixaAutomaticaTitulosVendidos;
        bool ok = false;
        // Blanks around the number are allowed, so " 5 " gives 5, while an empty entry or "5a"
        // fails. The failure throws instead of assuming a width, because product codes would
        // otherwise be numbered with the wrong length; the steps after it are then not carried
        // out.
        const int n = digito.trimmed().toInt(&ok);
        if (!ok)
            throw db::Error(QStringLiteral("\"%1\" não é um número inteiro válido (chave ProdutosDigito da seção "
                                           "[Quorel] do arquivo %2).")
                                .arg(digito, config::NomeArquivoIni));
        ProdutosDigito = n;

        // 2. A sold title whose due date has passed counts as received on its
        // due date (one statement, run only when there is such a title).
        if (baixa == u"Sim") car::ReceberVendidosVencidos(Ravavozov, QDate::currentDate());

        // 4. The "dbo." tables of SQL Server are named when the datasets are made.
        // 5.
        QCAR.Open();
        // 6-7. Mask switches of the installation profile.
        SemMascaraCNPJ = perfil::Ativo(14);
        if (perfil::Ativo(8)) MascaraCGCFornecedores.clear();
        // 8.
        ProdutoAnterior.clear();
        AlteracaoInterna = false;
    });
}

TDataModule1* CriarDataModule1()
{
    // A second call returns the existing module and does not load the options again.
    if (DataModule1) return DataModule1;
    bd::BancosNomeados& b = bd::Bancos();
    try {
        // If the constructor throws, the assignment is not reached and DataModule1 stays null, so
        // a later call can try again. Callers have to handle the null returned from the catch.
        DataModule1 = new TDataModule1(b.Database1, b.Database4, b.tipo);
    } catch (const ErroComMensagem& e) {
        // The message says which step failed: the registers did not open.
        ui::ErroPadrao(QStringLiteral("Não foi possível abrir os cadastros: ") + e.mensagem());
        return nullptr;
    }
    // Outside the try, so trouble in this step is not announced as registers that failed to open.
    // The module already exists and is in DataModule1 by now.
    DataModule1->DataModule1Create();
    return DataModule1;
}

void DestruirDataModule1()
{
    // Deleting null does nothing, so calling this without a module is harmless. Clearing the
    // pointer lets CriarDataModule1 build a new one.
    delete DataModule1;
    DataModule1 = nullptr;
}

void MarcarAlteracaoInterna(bool ligada)
{
    // Does nothing without a module. The flag is one for all datasets, and a post or cancel of a
    // client, a product or an account of TDespesas turns it off again, so code that changes many
    // rows has to call this for each of them.
    if (DataModule1) DataModule1->AlteracaoInterna = ligada;
}
