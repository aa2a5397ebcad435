#include "core/Titulos.h"

#include "core/InsercaoComChave.h"
#include "platform/db/Referencias.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QSet>
#include <algorithm>

namespace car {

namespace {

const db::TableDef& declaracao()
{
    const db::TableDef* t = db::Schema::find(Tabela);
    if (!t) throw db::Error(QStringLiteral("A tabela de títulos (%1) não foi declarada.").arg(Tabela));
    return *t;
}

QString marcas(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(u", ");
}

// The column lists already checked: a writer names the same few lists over
// and over (an instalment per row of a posting), so each list is looked up
// in the declaration once.
struct ListaConferida {
    const db::TableDef* tabela = nullptr;
    QStringList colunas;
    QStringList nomes;      // as declared
    qsizetype cancelado = -1;   // position of `Cancelado`, -1 when absent
    QString insercao;           // the INSERT of these columns
};

const ListaConferida& conferida(const QStringList& colunas)
{
    thread_local QList<ListaConferida> vistas;
    const db::TableDef* t = &declaracao();
    for (const ListaConferida& l : vistas)
        if (l.tabela == t && l.colunas == colunas) return l;
    ListaConferida l;
    l.tabela = t;
    l.colunas = colunas;
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        const db::ColumnDef& c = ColunaGravavel(colunas[i]);
        if (c.name.compare(QLatin1String("Cancelado"), Qt::CaseInsensitive) == 0) l.cancelado = i;
        l.nomes << c.name;
    }
    l.insercao = QStringLiteral("INSERT INTO CAReceber (%1) VALUES (%2)").arg(l.nomes.join(u", "), marcas(l.nomes.size()));
    if (vistas.size() >= 32) vistas.removeFirst();
    vistas.append(std::move(l));
    return vistas.last();
}

// The columns checked, and the "Cancelado" rule: an insert may say "T" or
// "F", a change may not name it at all.
const ListaConferida& conferirColunas(const QStringList& colunas, const QVariantList& valores, bool inclusao)
{
    if (colunas.isEmpty()) throw db::Error(QStringLiteral("Título sem nenhum valor para gravar."));
    if (colunas.size() != valores.size())
        throw db::Error(QStringLiteral("Gravação de título com %1 colunas e %2 valores.").arg(colunas.size()).arg(valores.size()));
    const ListaConferida& l = conferida(colunas);
    if (l.cancelado >= 0) {
        if (!inclusao) throw db::Error(QStringLiteral("O cancelamento de um título se grava por Cancelar ou Reativar."));
        const QString v = valores[l.cancelado].toString();
        if (v != u"T" && v != u"F")
            throw db::Error(QStringLiteral("Um título é cancelado (\"T\") ou não (\"F\"), nunca \"%1\".").arg(v));
    }
    return l;
}

// One statement: atomic on its own, part of the caller's transaction when
// there is one.
int executar(db::Database& banco, const QString& sql, const QVariantList& valores)
{
    return db::sql::exec(banco, sql, valores)->numRowsAffected();
}

// Does a change of `nomes` write a column that names a register row?
bool escreveCodigo(const QStringList& nomes)
{
    for (const QString& n : nomes)
        if (const db::ColumnDef* c = declaracao().column(n); c && !c->refTable.isEmpty()) return true;
    return false;
}

QVariant dia(db::Database& banco, const QDate& d)
{
    return db::sql::toDb(banco.backend(), db::FieldType::Date, d);
}

}

const db::ColumnDef& ColunaGravavel(const QString& nome)
{
    const db::ColumnDef* c = declaracao().column(nome);
    if (!c) throw db::Error(QStringLiteral("O título não tem a coluna \"%1\".").arg(nome));
    if (c->autoIncrement) throw db::Error(QStringLiteral("A chave do título é dada pelo banco de dados."));
    return *c;
}

// ---- reaches

Alcance Alcance::Titulo(qint64 chave2)
{
    return {QStringLiteral("Chave2 = ?"), {chave2}};
}

Alcance Alcance::TituloDoDocumento(qint64 chave2, const QString& chave)
{
    return {QStringLiteral("Chave2 = ? AND Chave = ?"), {chave2, chave}};
}

Alcance Alcance::ParcelasDoDocumento(const QString& chave)
{
    return {QStringLiteral("Chave = ? AND Criador = 'V'"), {chave}};
}

Alcance Alcance::DoCriador(const QString& chave, const QString& criador)
{
    return {QStringLiteral("Chave = ? AND Criador = ?"), {chave, criador}};
}

Alcance Alcance::RecebiveisDaVendaBalcao(const QString& chave)
{
    return {QStringLiteral("Chave = ? AND Origem = '1' AND (Cancelado IS NULL OR Cancelado = 'F') AND VLOriginal IS NOT NULL"),
            {chave}};
}

Alcance Alcance::DaOrigem(const QString& origem, const QString& chave)
{
    return {QStringLiteral("Origem = ? AND Chave = ?"), {origem, chave}};
}

Alcance Alcance::DoGrupo(qint64 grupo, const QString& origem)
{
    return {QStringLiteral("Unificado = ? AND Origem = ?"), {grupo, origem}};
}

Alcance Alcance::RecebidosAte(db::Database& banco, const QDate& limite)
{
    // Before the day after: the same comparison on every back-end.
    Alcance a{QStringLiteral("Recebimento < ?"), {dia(banco, limite.addDays(1))}};
    a.m_fechadosSaem = true;
    return a;
}

Alcance Alcance::DoVendedorNoPeriodo(const QString& vendedor, const QVariantList& periodo)
{
    if (periodo.size() != 2) throw db::Error(QStringLiteral("Período de comissão sem os seus dois limites."));
    return {QStringLiteral("Emissao >= ? AND Emissao < ? AND CAReceber.Chave IN (SELECT Chave FROM Vendas WHERE "
                           "Vendas.Emissao >= ? AND Vendas.Emissao < ? AND Vendas.Vendedor = ?)"),
            periodo + periodo + QVariantList{vendedor}};
}

// ---- a new title

qint64 Incluir(db::Database& banco, const QStringList& colunas, const QVariantList& valores)
{
    const QStringList nomes = conferirColunas(colunas, valores, true).nomes;
    qint64 chave2 = 0;
    db::inTransaction(banco, [&] { chave2 = core::InserirComChave(banco, Tabela, nomes, valores, QStringLiteral("Chave2")); });
    return chave2;
}

qint64 IncluirParte(db::Database& banco, qint64 origem, const QStringList& colunas, const QVariantList& valores)
{
    const QStringList nomes = conferirColunas(colunas, valores, true).nomes;
    QStringList codigos;
    for (const QString& n : nomes)
        if (const db::ColumnDef* c = declaracao().column(n); c && !c->refTable.isEmpty()) codigos << c->name;
    qint64 chave2 = 0;
    db::inTransaction(banco, [&] {
        // The codes as the title it came from holds them, read in this
        // transaction; a title no longer there hands down none.
        QStringList herdadas;
        if (!codigos.isEmpty()) {
            db::sql::Statement q = db::sql::exec(
                banco, QStringLiteral("SELECT %1 FROM CAReceber WHERE Chave2 = ?").arg(codigos.join(u", ")), {origem});
            if (q->next())
                for (int i = 0; i < codigos.size(); ++i) {
                    const QVariant& v = valores[nomes.indexOf(codigos[i])];
                    if (!q->value(i).isNull() && q->value(i).toString() == v.toString()) herdadas << codigos[i];
                }
        }
        chave2 = core::InserirComChave(banco, Tabela, nomes, valores, QStringLiteral("Chave2"), herdadas);
    });
    return chave2;
}

void Acrescentar(db::Database& banco, const QStringList& colunas, const QVariantList& valores)
{
    const ListaConferida& l = conferirColunas(colunas, valores, true);
    // The client, payment method and operation a title names are rows of
    // their registers (Referencias.h): checked after the write, in its
    // transaction.
    db::inTransaction(banco, [&] {
        executar(banco, l.insercao, valores);
        db::ConferirCodigos(banco, Tabela, l.nomes, valores);
    });
}

// ---- a change of columns

int Alterar(db::Database& banco, const Alcance& alcance, const QStringList& colunas, const QVariantList& valores)
{
    const QStringList nomes = conferirColunas(colunas, valores, false).nomes;
    QStringList sets = nomes;
    for (QString& s : sets) s += QStringLiteral(" = ?");
    const QString sql = QStringLiteral("UPDATE CAReceber SET %1 WHERE ").arg(sets.join(u", ")) + alcance.condicao();
    if (!escreveCodigo(nomes)) return executar(banco, sql, valores + alcance.valores());
    int n = 0;
    db::inTransaction(banco, [&] {
        n = executar(banco, sql, valores + alcance.valores());
        db::ConferirCodigos(banco, Tabela, nomes, valores);
    });
    return n;
}

void AlterarTitulo(db::Database& banco, qint64 chave2, const QStringList& colunas, const QVariantList& valores)
{
    int n = 0;
    db::inTransaction(banco, [&] { n = Alterar(banco, Alcance::Titulo(chave2), colunas, valores); });
    if (n == 0) throw db::Error(QStringLiteral("O título %1 não existe mais: foi excluído por outro usuário.").arg(chave2));
}

namespace {

// What a closed title keeps as the bank, the buyer or the settlement took
// it: its number, amounts, dates and payer.
const QStringList& colunasDoFechado()
{
    static const QStringList c = {QStringLiteral("Documento"), QStringLiteral("Valor"),  QStringLiteral("Valor2"),
                                  QStringLiteral("VLOriginal"), QStringLiteral("Emissao"), QStringLiteral("Vencimento"),
                                  QStringLiteral("Cliente")};
    return c;
}

}

bool ColunaDoTituloFechado(const QString& coluna) { return colunasDoFechado().contains(coluna, Qt::CaseInsensitive); }

// ---- change of state

int Cancelar(db::Database& banco, const Alcance& alcance, const QString& responsavel)
{
    int n = 0;
    db::inTransaction(banco, [&] {
        if (const auto b = PrimeiroFechado(banco, alcance)) throw db::Error(MensagemFechado(*b, QStringLiteral("cancelar")));
        n = executar(banco, QStringLiteral("UPDATE CAReceber SET Cancelado = 'T', Responsavel = ? WHERE ") + alcance.condicao(),
                     QVariantList{responsavel} + alcance.valores());
    });
    return n;
}

int Reativar(db::Database& banco, const Alcance& alcance, const QString& responsavel)
{
    return executar(banco, QStringLiteral("UPDATE CAReceber SET Cancelado = 'F', Responsavel = ? WHERE ") + alcance.condicao(),
                    QVariantList{responsavel} + alcance.valores());
}

// ---- settlement and bank marks

void MarcarRecebido(db::Database& banco, qint64 chave2, Currency pago, const QDate& recebimento,
                    const QString& responsavel)
{
    executar(banco, QStringLiteral("UPDATE CAReceber SET Responsavel = ?, Valor = ?, Recebimento = ? WHERE Chave2 = ?"),
             {responsavel, db::sql::toDb(banco.backend(), db::FieldType::Money, qlonglong(pago.rounded(2).raw())),
              dia(banco, recebimento), chave2});
}

bool ReceberVendidosVencidos(db::Database& banco, const QDate& hoje)
{
    // A sold title is one with a sale date; written as a range from the
    // first calendar day, the condition lets an index that begins with
    // (Recebimento, DataVendaCredito) go straight to the sold open titles.
    const db::Backend b = banco.backend();
    const QString condicao = QStringLiteral("WHERE Recebimento IS NULL AND DataVendaCredito >= ?\n"
                                            "  AND Vencimento < ?");
    const QVariantList datas = {dia(banco, QDate(1, 1, 1)), dia(banco, hoje)};
    bool haVencidos = false;
    {
        db::sql::Statement q = db::sql::exec(
            banco, db::sql::limitHead(b, 1) + QStringLiteral("Chave2 FROM CAReceber\n") + condicao + db::sql::limitTail(b, 1),
            datas);
        haVencidos = q->next();
    }
    if (haVencidos) db::sql::exec(banco, QStringLiteral("UPDATE CAReceber SET Recebimento = Vencimento\n") + condicao, datas);
    return haVencidos;
}

void MarcarEnviados(db::Database& banco, const QList<qint64>& chaves, const QDate& hoje)
{
    constexpr int kBloco = 200;
    static const QString texto = [] {
        QStringList m;
        for (int i = 0; i < kBloco; ++i) m << QStringLiteral("?");
        return QStringLiteral("UPDATE CAReceber SET Cobranca = ? WHERE Chave2 IN (") + m.join(u',') + u')';
    }();
    if (chaves.isEmpty()) return;
    const QVariant d = dia(banco, hoje);
    db::inTransaction(banco, [&] {
        for (qsizetype i = 0; i < chaves.size(); i += kBloco) {
            QVariantList v{d};
            for (qsizetype j = 0; j < kBloco; ++j) v << chaves[std::min(i + j, chaves.size() - 1)];
            db::sql::exec(banco, texto, v);
        }
    });
}

void RetirarDaCobranca(db::Database& banco, qint64 chave2)
{
    executar(banco, QStringLiteral("UPDATE CAReceber SET Cobranca = NULL WHERE Chave2 = ?"), {chave2});
}

void MarcarEntradaNoBanco(db::Database& banco, qint64 chave2, const QString& documento2, const QString& nossoNumero)
{
    executar(banco, QStringLiteral("UPDATE CAReceber SET Documento2 = ?, NossoNumero = ? WHERE Chave2 = ?"),
             {documento2, nossoNumero, chave2});
}

void GravarNossoNumero(db::Database& banco, qint64 chave2, const QString& nossoNumero)
{
    executar(banco, QStringLiteral("UPDATE CAReceber SET NossoNumero = ? WHERE Chave2 = ?"),
             {nossoNumero.isNull() ? QString(QLatin1String("")) : nossoNumero, chave2});
}

// ---- the state that closes a title

namespace {
bool preenchido(const QVariant& v) { return !db::sql::storesNull(v) && !v.toString().trimmed().isEmpty(); }
}

bool ChequeEmMaos(const QVariant& nossoNumero, const QVariant& cobranca, const QVariant& cheque)
{
    return !preenchido(nossoNumero) && preenchido(cobranca) && preenchido(cheque);
}

std::optional<ParcelaBloqueada::Motivo> EstadoDoTitulo(const QVariant& recebimento, const QVariant& vendaCredito,
                                                       const QVariant& nossoNumero, const QVariant& cobranca,
                                                       const QVariant& cheque)
{
    using M = ParcelaBloqueada::Motivo;
    if (preenchido(recebimento)) return M::Recebimento;
    if (preenchido(vendaCredito)) return M::VendaCredito;
    if (preenchido(nossoNumero)) return M::Cobranca;
    if (preenchido(cobranca) && !preenchido(cheque)) return M::Cobranca;
    return std::nullopt;
}

namespace {

// One title `estados` read: its state (none: open) and whether it carries
// a cheque in hand.
struct EstadoLido {
    ParcelaBloqueada titulo;
    bool fechado = false;
    bool cheque = false;
};

// The titles a condition reaches, in key order, each with its state; read
// in the open transaction and, on Firebird, held to its end (WITH LOCK): a
// settlement, sale or remittance of another workstation waits for it.
QList<EstadoLido> estados(db::Database& banco, const QString& condicao, const QVariantList& valores)
{
    const db::Backend b = banco.backend();
    QString texto = QStringLiteral("SELECT Chave2, Documento, Recebimento, DataVendaCredito, NossoNumero, Cobranca, Cheque "
                                   "FROM CAReceber WHERE ") + condicao + QStringLiteral(" ORDER BY Chave2");
    if (b == db::Backend::Firebird && db::Transaction::active(banco)) texto += QStringLiteral(" WITH LOCK");
    QList<EstadoLido> r;
    db::sql::Statement st = db::sql::exec(banco, texto, valores);
    while (st->next()) {
        const QVariant recebimento = db::sql::fromDb(b, db::FieldType::Date, st->value(2));
        const QVariant venda = db::sql::fromDb(b, db::FieldType::Date, st->value(3));
        const QVariant cobranca = db::sql::fromDb(b, db::FieldType::Date, st->value(5));
        const auto m = EstadoDoTitulo(recebimento, venda, st->value(4), cobranca, st->value(6));
        EstadoLido e;
        e.titulo = ParcelaBloqueada{m.value_or(ParcelaBloqueada::Motivo::Cobranca), st->value(1).toString(), {},
                                    st->value(0).toLongLong(), st->value(6).toString().trimmed()};
        e.fechado = m.has_value();
        e.cheque = ChequeEmMaos(st->value(4), cobranca, st->value(6));
        if (m == ParcelaBloqueada::Motivo::Recebimento) e.titulo.data = recebimento.toDate();
        else if (m == ParcelaBloqueada::Motivo::VendaCredito) e.titulo.data = venda.toDate();
        else e.titulo.data = cobranca.toDate();
        r.append(e);
    }
    db::sql::checkFetch(*st);
    return r;
}

}

std::optional<ParcelaBloqueada> PrimeiroFechado(db::Database& banco, const Alcance& alcance)
{
    if (!db::Transaction::active(banco))
        throw db::Error(QStringLiteral("O estado dos títulos se confere dentro da transação que os grava."));
    for (const EstadoLido& e : estados(banco, alcance.condicao(), alcance.valores()))
        if (e.fechado) return e.titulo;
    return std::nullopt;
}

int AlterarDados(db::Database& banco, const Alcance& alcance, const QStringList& colunas, const QVariantList& valores)
{
    const QStringList nomes = conferirColunas(colunas, valores, false).nomes;
    QList<qsizetype> guardadas;
    for (qsizetype i = 0; i < nomes.size(); ++i)
        if (ColunaDoTituloFechado(nomes[i])) guardadas << i;
    int n = 0;
    db::inTransaction(banco, [&] {
        if (!guardadas.isEmpty()) {
            const db::Backend b = banco.backend();
            QStringList lidas;
            for (qsizetype i : guardadas) lidas << nomes[i];
            const QString texto = QStringLiteral("SELECT %1 FROM CAReceber WHERE Chave2 = ?").arg(lidas.join(u", "));
            // The closed titles are read held (estados), and each one's
            // kept columns compared with what the change writes.
            for (const EstadoLido& e : estados(banco, alcance.condicao(), alcance.valores())) {
                if (!e.fechado) continue;
                db::sql::Statement st = db::sql::exec(banco, texto, {e.titulo.chave2});
                if (!st->next()) {
                    db::sql::checkFetch(*st);
                    continue;
                }
                for (qsizetype j = 0; j < guardadas.size(); ++j) {
                    const db::FieldType tipo = declaracao().column(nomes[guardadas[j]])->type;
                    if (!db::sql::sameValue(tipo, db::sql::fromDb(b, tipo, st->value(int(j))),
                                            db::sql::fromDb(b, tipo, valores[guardadas[j]])))
                        throw db::Error(MensagemFechado(e.titulo, QStringLiteral("alterar")));
                }
            }
        }
        n = Alterar(banco, alcance, colunas, valores);
    });
    return n;
}

QString MensagemFechado(const ParcelaBloqueada& b, const QString& acao)
{
    const QString data = b.data.toString(QStringLiteral("dd/MM/yyyy"));
    switch (b.motivo) {
    case ParcelaBloqueada::Motivo::Recebimento:
        return QStringLiteral("Impossível %1, o título %2 foi baixado em %3.").arg(acao, b.documento, data);
    case ParcelaBloqueada::Motivo::VendaCredito:
        return QStringLiteral("Impossível %1, o título %2 foi vendido em %3.").arg(acao, b.documento, data);
    case ParcelaBloqueada::Motivo::Caixa:
        return QStringLiteral("Impossível %1, o título %2 foi baixado no caixa.").arg(acao, b.documento);
    case ParcelaBloqueada::Motivo::Cheque:
        return QStringLiteral("Impossível %1, o título %2 tem o cheque %3 em mãos.").arg(acao, b.documento, b.cheque);
    case ParcelaBloqueada::Motivo::Cobranca:
        break;
    }
    return QStringLiteral("Impossível %1, o título %2 foi enviado ao banco.").arg(acao, b.documento);
}

// ---- deletion

std::optional<ParcelaBloqueada> PrimeiraParcelaBloqueada(db::Database& banco, const QString& chave, const QString& criador)
{
    std::optional<ParcelaBloqueada> r;
    db::inTransaction(banco, [&] {
        r.reset();
        const QList<EstadoLido> titulos = estados(banco, QStringLiteral("Chave = ? AND Criador = ?"), {chave, criador});
        // The titles with a cash-book row, in one statement whatever their
        // count: a document is posted again at every change of its NF-e rows.
        QSet<qint64> noCaixa;
        if (!titulos.isEmpty()) {
            db::sql::Statement st = db::sql::exec(
                banco,
                QStringLiteral("SELECT DISTINCT Chave3 FROM Caixa WHERE Chave3 IN "
                               "(SELECT Chave2 FROM CAReceber WHERE Chave = ? AND Criador = ?) "
                               "AND (Origem = 'CAR' OR Chave2 = ?)"),
                {chave, criador, chave});
            while (st->next()) noCaixa.insert(st->value(0).toLongLong());
            db::sql::checkFetch(*st);
        }
        for (const EstadoLido& e : titulos) {
            if (noCaixa.contains(e.titulo.chave2)) {
                r = ParcelaBloqueada{ParcelaBloqueada::Motivo::Caixa, e.titulo.documento, {}, e.titulo.chave2, e.titulo.cheque};
                return;
            }
            // The cheque data typed on an instalment would be lost with it:
            // the document keeps it, as one handed to the bank.
            if (e.fechado || e.cheque) {
                r = e.titulo;
                if (!e.fechado) r->motivo = ParcelaBloqueada::Motivo::Cheque;
                return;
            }
        }
    });
    return r;
}

int Excluir(db::Database& banco, const Alcance& alcance)
{
    int n = 0;
    db::inTransaction(banco, [&] {
        if (!alcance.fechadosSaem())
            if (const auto b = PrimeiroFechado(banco, alcance)) throw db::Error(MensagemFechado(*b, QStringLiteral("excluir")));
        n = executar(banco, QStringLiteral("DELETE FROM CAReceber WHERE ") + alcance.condicao(), alcance.valores());
    });
    return n;
}

std::optional<ParcelaBloqueada> ExcluirParcelasLivres(db::Database& banco, const QString& chave, const QString& criador)
{
    std::optional<ParcelaBloqueada> bloqueada;
    db::inTransaction(banco, [&] {
        bloqueada = PrimeiraParcelaBloqueada(banco, chave, criador);
        if (!bloqueada) Excluir(banco, Alcance::DoCriador(chave, criador));
    });
    return bloqueada;
}

// ---- titles a window edits in place

namespace {

// The writer of the rows of a TabelaTitulos, called once the dataset found
// the stored row still as read (a change, a deletion).
class DonoTitulos : public db::RowOwner {
public:
    qint64 insert(db::Database& banco, const QStringList& colunas, const QVariantList& valores, bool) const override
    {
        return Incluir(banco, colunas, valores);
    }
    void update(db::Database& banco, const QVariantList& chave, const QStringList& colunas,
                const QVariantList& valores) const override
    {
        AlterarNaJanela(banco, chave.value(0).toLongLong(), colunas, valores);
    }
    void remove(db::Database& banco, const QVariantList& chave) const override
    {
        ExcluirNaJanela(banco, chave.value(0).toLongLong());
    }
};

}

TabelaTitulos::TabelaTitulos(db::Database& banco) : db::Table(banco, Tabela, std::make_shared<DonoTitulos>()) {}

void AlterarNaJanela(db::Database& banco, qint64 chave2, const QStringList& colunas, const QVariantList& valores)
{
    static const QStringList marcas = {QStringLiteral("Recebimento"), QStringLiteral("Cobranca"), QStringLiteral("NossoNumero")};
    for (const QString& c : colunas)
        if (marcas.contains(c, Qt::CaseInsensitive))
            throw db::Error(QStringLiteral("A marca \"%1\" de um título não se altera na janela.").arg(c));
    int n = 0;
    db::inTransaction(banco, [&] { n = AlterarDados(banco, Alcance::Titulo(chave2), colunas, valores); });
    if (n == 0) throw db::Error(QStringLiteral("O título %1 não existe mais: foi excluído por outro usuário.").arg(chave2));
}

void ExcluirNaJanela(db::Database& banco, qint64 chave2)
{
    if (Excluir(banco, Alcance::Titulo(chave2)) == 0)
        throw db::Error(QStringLiteral("O título %1 não existe mais: foi excluído por outro usuário.").arg(chave2));
}

}
