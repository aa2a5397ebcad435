/*
 * Hands out the next value of counters stored in database cells, and writes the audit rows.
 * ProximoNumero, ProximoContadorEmpresa and ProximoChequeConta each describe their cell in a
 * Celula and pass it to avancar, which reads it with a locking statement, checks it and writes the
 * new value in one transaction. ProximoSequencialCNAB takes another path: it reads without that
 * lock and updates only if the value is unchanged. avancar depends on the declared schema for the
 * column's type and size, so its callers run DeclararTabelas first.
 */
#include "core/Numeracao.h"

#include "core/Tabelas.h"
#include "core/USenha.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace core {

namespace {

struct Contador {
    const char* tabela;
    const char* coluna;
    int largura;   // digits written; 0 for the integer counters
};

// The counters and the width each is written with.
constexpr Contador kContadores[] = {
    {"Numeracao", "Vendas", 5},
    {"Numeracao", "Chave", 5},
    {"Numeracao", "Chave3", 5},
    {"Numeracao", "Previsoes", 5},
    {"Numeracao", "ComprovanteBaixaCAR", 5},
    {"Numeracao", "EntradaAlmoxarifado", 5},
    {"Numeracao", "MDFe", 6},
    {"Numeracao", "ProtocoloOperFinanceira", 5},
    {"Numeracao", "SequencialCNAB240", 6},
    {"Numeracao", "SequencialCNAB240CEF", 6},
    {"Numeracao", "SequencialSicoob", 0},
    {"Numeracao", "Recibo", 0},
    {"Numeracao", "Chave2", 5},
    {"Numeracao", "Carregamento", 5},
    {"Numeracao", "Romaneio", 5},
    {"Numeracao", "SequencialBicbanco", 0},
    {"Numeracao", "SequencialSafra", 0},
    {"NumeracaoPedido", "ChaveAlmoxarifado", 5},
    {"NumeracaoPedido", "Chave", 5},
    {"NumeracaoPedido", "ChaveCompra", 5},
};

// Finds a counter by table and column, ignoring case. The pointer refers to the constant table
// above, so it stays valid for the whole run; null means the pair is not a counter.
const Contador* procurar(const QString& tabela, const QString& coluna)
{
    for (const Contador& c : kContadores)
        if (tabela.compare(QLatin1String(c.tabela), Qt::CaseInsensitive) == 0
            && coluna.compare(QLatin1String(c.coluna), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

}

bool NumeroNoFim(const db::Database& banco) { return banco.backend() != db::Backend::SQLite; }

QString ChaveProvisoria(db::Database& banco, int largura)
{
    // Leaves room for the '#' and at least two base-36 digits, whatever smaller width is asked
    // for.
    largura = qMax(3, largura);
    // What makes the key unique among the running transactions: the
    // server's number of this transaction, or this session on SQL Server
    // (one transaction per session). SQLite runs one writer at a time.
    quint64 unico = QRandomGenerator::system()->generate64();
    // SQLite has no query here and keeps the random number, as does a server query that returns no
    // row.
    const char* sql = banco.backend() == db::Backend::Firebird ? "SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"
                      : banco.backend() == db::Backend::ODBC   ? "SELECT @@SPID"
                                                               : nullptr;
    if (sql) {
        db::sql::Statement st = db::sql::exec(banco, QLatin1String(sql));
        const bool temLinha = st->next();
        db::sql::checkFetch(*st);
        if (temLinha) unico = st->value(0).toULongLong();
    }
    // espaco becomes 36 to the power largura - 1, the count of values that fit after the '#'; the
    // 2^56 bound keeps the product within 64 bits. With largura 6 it is 60466176, and the number
    // 1000000 becomes "#0LFLS".
    quint64 espaco = 1;
    for (int i = 1; i < largura && espaco < (quint64(1) << 56); ++i) espaco *= 36;
    return QLatin1Char('#') + QString::number(unico % espaco, 36).toUpper().rightJustified(largura - 1, QLatin1Char('0'));
}

bool EhChaveProvisoria(const QString& chave) { return chave.startsWith(u'#'); }

// The lock clause sits in a different place per back-end: after the WHERE on Firebird, right after
// the table name on SQL Server. Names and condition are pasted into the text, so they must be
// fixed strings; values go through the "?" markers.
QString LeituraContador(db::Backend b, const QString& tabela, const QString& coluna, const QString& condicao)
{
    // On SQLite the transaction already holds the write lock; on the servers
    // the read locks the row until the transaction ends.
    const QString onde = condicao.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicao;
    switch (b) {
    case db::Backend::SQLite: return QStringLiteral("SELECT %1 FROM %2%3").arg(coluna, tabela, onde);
    case db::Backend::Firebird: return QStringLiteral("SELECT %1 FROM %2%3 WITH LOCK").arg(coluna, tabela, onde);
    case db::Backend::ODBC: return QStringLiteral("SELECT %1 FROM %2 WITH (UPDLOCK, HOLDLOCK)%3").arg(coluna, tabela, onde);
    }
    return {};
}

// Keeps two cases apart: nullopt means there is no row, while a null QVariant inside the optional
// means the row exists with an empty cell. avancar refuses the first and counts the second as 0.
std::optional<QVariant> LerContador(db::Database& banco, const QString& tabela, const QString& coluna,
                                    const QString& condicao, const QVariantList& valores)
{
    std::optional<db::sql::Statement> st = db::sql::keyedRow(banco, LeituraContador(banco.backend(), tabela, coluna, condicao), valores);
    if (!st) return std::nullopt;
    return (*st)->value(0);
}

namespace {

// The largest value an INTEGER column holds on every back-end.
constexpr qlonglong kMaiorInteiro = 2147483647;

// One counter cell: a column of one row, chosen by the caller from a fixed
// list (never from typed text). `largura` > 0: zero-padded text of at least
// that many digits; 0: a number (integer column) or plain decimal text.
struct Celula {
    QString tabela, coluna;
    QString condicao;           // selects the row ("Empresa = ?"); empty: the table's one row
    QVariantList valores;       // bound to `condicao`
    int largura = 0;
    // Lets longer stored text widen the padding; it has no effect on an integer column.
    bool manterComprimento = false;
    QString semLinha;           // the message when the row is missing
};

// Reads the counter with the locking read, checks it and writes last + passo.
// Returns the new value as it was written (text) and as a number.
qlonglong avancar(db::Database& banco, const Celula& c, int passo, QString* texto, const NumeroOcupado& ocupado = {})
{
    // The declared column decides below whether the value is written as a number or as padded
    // text, and how long that text may be.
    const db::TableDef* tabela = db::Schema::find(c.tabela);
    const db::ColumnDef* def = tabela ? tabela->column(c.coluna) : nullptr;
    if (!def) throw db::Error(QStringLiteral("%1.%2 não é um contador do sistema.").arg(c.tabela, c.coluna));
    qlonglong proximo = 0;
    QString escrito;
    // All checks come before the UPDATE inside this block, so a refusal throws with the counter
    // still unwritten.
    db::inTransaction(banco, [&] {
        const std::optional<QVariant> celula = LerContador(banco, c.tabela, c.coluna, c.condicao, c.valores);
        if (!celula) throw db::Error(c.semLinha);
        const QVariant& lido = *celula;
        const QString guardado = lido.isNull() ? QString() : lido.toString().trimmed();
        qlonglong ultimo = 0;
        if (!guardado.isEmpty()) {
            // Eighteen digits fit a signed 64-bit integer, so the conversion below cannot
            // overflow. Signs, decimals and letters are refused instead of being read as 0, which
            // would restart the series.
            static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,18}$"));
            if (!digitos.match(guardado).hasMatch())
                throw db::Error(QStringLiteral("O contador %1 da tabela %2 contém \"%3\", que não é um número inteiro. "
                                               "Corrija o valor antes de continuar.")
                                    .arg(c.coluna, c.tabela, guardado));
            ultimo = guardado.toLongLong();
        }
        proximo = ultimo + passo;
        // A number its series already holds is passed over; the counter is
        // left at the number given, so the next one starts after it.
        if (ocupado)
            while (proximo <= kMaiorInteiro && ocupado(proximo)) ++proximo;
        auto limite = [&](const QString& numero, const QString& espaco) {
            return db::Error(QStringLiteral("O contador %1 da tabela %2 chegou ao limite: o número %3 não cabe %4.")
                                 .arg(c.coluna, c.tabela, numero, espaco));
        };
        QVariant gravar;
        if (def->type == db::FieldType::Integer) {
            // Checked before binding, so that the user gets a message naming the counter rather
            // than a database error.
            if (proximo > kMaiorInteiro) throw limite(QString::number(proximo), QStringLiteral("no campo"));
            escrito = QString::number(proximo);
            gravar = proximo;
        } else {
            // With width 5, a stored "0000123" gives "0000124" when the length is kept and "00124"
            // when it is not.
            const int largura = c.manterComprimento ? qMax(c.largura, int(guardado.size())) : c.largura;
            // The width is a minimum: 99999 plus 1 is written "100000", and the size check below
            // decides whether the column can take it.
            escrito = QStringLiteral("%1").arg(proximo, largura, 10, QLatin1Char('0'));
            if (def->size > 0 && escrito.size() > def->size)
                throw limite(escrito, QStringLiteral("nas %1 posições do campo").arg(def->size));
            gravar = escrito;
        }
        // The new value comes first because its marker, in SET, precedes those of the WHERE
        // condition.
        QVariantList valores{gravar};
        valores += c.valores;
        db::sql::exec(banco, QStringLiteral("UPDATE %1 SET %2 = ?%3")
                                 .arg(c.tabela, c.coluna, c.condicao.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c.condicao),
                      valores);
    });
    if (texto) *texto = escrito;
    return proximo;
}

}

// Checks the requested pair against the fixed list, then describes the cell with the list's own
// spelling and width. The condition stays empty, so the read and the UPDATE apply to the table's
// one row.
QString ProximoNumero(db::Database& banco, const QString& tabela, const QString& coluna, bool manterComprimento)
{
    const Contador* c = procurar(tabela, coluna);
    if (!c) throw db::Error(QStringLiteral("%1.%2 não é um contador do sistema.").arg(tabela, coluna));
    DeclararTabelas();
    // Table and column come from the fixed list above, never from the caller's text.
    Celula celula;
    celula.tabela = QLatin1String(c->tabela);
    celula.coluna = QLatin1String(c->coluna);
    celula.largura = c->largura;
    celula.manterComprimento = manterComprimento;
    celula.semLinha = QStringLiteral("A linha de contadores da tabela %1 não existe. Reinicie o sistema para que ela seja "
                                     "criada de novo.").arg(celula.tabela);
    QString resultado;
    avancar(banco, celula, 1, &resultado);
    return resultado;
}

// Chooses the counter's definition, finds the row that holds it and lets avancar do the step. With
// passo 10 and a stored 40 the result is 50: the caller gets the last number of the range, not the
// first.
NumeroContador ProximoContadorEmpresa(db::Database& banco, ContadorEmpresa contador, TabelaEmpresa tabela, int passo,
                                      int largura, const NumeroOcupado& ocupado)
{
    struct Def { ContadorEmpresa c; const char* coluna; int largura; bool ecf; };
    // Seals are written as nine zero-padded digits; the others as numbers.
    static constexpr Def defs[] = {
        {ContadorEmpresa::NF, "NF", 0, false},           {ContadorEmpresa::Selo, "Selo", 9, false},
        {ContadorEmpresa::NF2, "NF2", 0, false},         {ContadorEmpresa::Selo2, "Selo2", 9, false},
        {ContadorEmpresa::CTE, "CTE", 0, false},         {ContadorEmpresa::NFScan, "NFScan", 0, false},
        {ContadorEmpresa::NFServico, "NFServico", 0, false}, {ContadorEmpresa::NumeroRecibo, "NumeroRecibo", 0, false},
        {ContadorEmpresa::Cheque, "Cheque", 0, false},
        {ContadorEmpresa::SequencialBB, "SequencialBB", 0, true}, {ContadorEmpresa::SeqArquivoBBV, "SeqArquivoBBV", 0, true},
    };
    const Def* d = nullptr;
    for (const Def& x : defs)
        if (x.c == contador) d = &x;
    if (!d) throw db::Error(QStringLiteral("Contador da empresa desconhecido."));
    // A step of zero would hand out the same number again and a negative one would go back over
    // used numbers.
    if (passo < 1) throw db::Error(QStringLiteral("Um contador só avança."));
    DeclararTabelas();
    Celula celula;
    celula.coluna = QLatin1String(d->coluna);
    // Zero is a valid request for plain digits; only a negative width selects the counter's own.
    celula.largura = largura >= 0 ? largura : d->largura;
    NumeroContador r;
    // The outer transaction covers both finding the company row and advancing its counter; avancar
    // joins it instead of committing on its own.
    db::inTransaction(banco, [&] {
        // ECF counters leave the condition empty, as that table is used as a single settings row.
        if (d->ecf) {
            celula.tabela = QStringLiteral("ECF");
            celula.semLinha = QStringLiteral("A tabela de configurações ECF está vazia: o contador %1 não foi avançado.")
                                  .arg(celula.coluna);
        } else {
            celula.tabela = tabela == TabelaEmpresa::Cad_Empresa2 ? QStringLiteral("Cad_Empresa2") : QStringLiteral("Cad_Empresa");
            celula.semLinha = QStringLiteral("Cadastre a empresa (tabela %1) antes de usar o contador %2.")
                                  .arg(celula.tabela, celula.coluna);
            // The company row: the first one, as every window that shows the company.
            const db::Backend b = banco.backend();
            const std::optional<db::sql::Statement> empresa = db::sql::keyedRow(
                banco, QStringLiteral("%1Empresa FROM %2 ORDER BY Empresa%3")
                           .arg(db::sql::limitHead(b, 1), celula.tabela, db::sql::limitTail(b, 1)));
            if (!empresa) throw db::Error(celula.semLinha);
            celula.condicao = QStringLiteral("Empresa = ?");
            // The key read here ties the later read and UPDATE to this one company, even when the
            // table has several.
            celula.valores = {(*empresa)->value(0)};
        }
        r.numero = avancar(banco, celula, passo, &r.texto, ocupado);
    });
    return r;
}

// The account's key selects the row. The width stays 0, so a text column would receive plain
// digits, and the written text is not asked for.
qlonglong ProximoChequeConta(db::Database& banco, const QString& operacao)
{
    DeclararTabelas();
    Celula celula;
    celula.tabela = QStringLiteral("Operacoes");
    celula.coluna = QStringLiteral("Cheque");
    celula.condicao = QStringLiteral("Operacao = ?");
    celula.valores = {operacao};
    celula.semLinha = QStringLiteral("A conta %1 não está cadastrada.").arg(operacao);
    return avancar(banco, celula, 1, nullptr);
}

qlonglong ProximoSequencialCNAB(db::Database& banco, const QString& operacao)
{
    qlonglong proximo = 0;
    db::inTransaction(banco, [&] {
        // Compare and set: the number is written only while the account still
        // holds the value read; another workstation's change in between is
        // read again (a few times, then the whole action is tried again).
        for (int tentativa = 0; tentativa < 5; ++tentativa) {
            // The inner block releases the SELECT before the UPDATE on the same row runs; only the
            // value is carried out of it.
            QVariant lido;
            {
                std::optional<db::sql::Statement> st = db::sql::keyedRow(
                    banco, QStringLiteral("SELECT SequencialCNAB FROM Operacoes WHERE Operacao = ?"), {operacao});
                if (!st) throw db::Error(QStringLiteral("A conta %1 não está cadastrada.").arg(operacao));
                lido = (*st)->value(0);
            }
            bool ok = true;
            // A null cell counts as 0, but blank or non-numeric text clears ok and is refused, as
            // is a negative number.
            const qlonglong ultimo = lido.isNull() ? 0 : lido.toString().trimmed().toLongLong(&ok);
            if (!ok || ultimo < 0)
                throw db::Error(QStringLiteral("O sequencial CNAB da conta %1 contém \"%2\", que não é um número inteiro. "
                                               "Corrija o valor antes de continuar.")
                                    .arg(operacao, lido.toString()));
            if (ultimo + 1 > kMaiorInteiro)
                throw db::Error(QStringLiteral("O sequencial CNAB da conta %1 chegou ao limite: o número %2 não cabe no campo.")
                                    .arg(operacao)
                                    .arg(ultimo + 1));
            // COALESCE makes a null cell match the 0 it was read as; a plain comparison with null
            // would never be true, and an unused account could not get its first number.
            db::sql::Statement up = db::sql::exec(
                banco, QStringLiteral("UPDATE Operacoes SET SequencialCNAB = ? WHERE Operacao = ? AND COALESCE(SequencialCNAB, 0) = ?"),
                {ultimo + 1, operacao, ultimo});
            // One affected row means the value was still the one read. Zero means it changed in
            // between, so the loop reads again. The return leaves only the lambda, letting the
            // transaction finish before the number is handed out.
            if (up->numRowsAffected() == 1) {
                proximo = ultimo + 1;
                return;
            }
        }
        // All five attempts lost the race; the flag marks the error as a conflict, not as bad
        // data.
        db::Error e(db::busyMessage());
        e.conflict = true;
        throw e;
    });
    return proximo;
}

// For 124 and width 5 the list is "124", "0124", "00124". A number with more digits than largura
// gives an empty list, which a caller building an IN clause has to handle.
QVariantList FormasDoNumero(qlonglong numero, int largura)
{
    QVariantList r;
    const QString digitos = QString::number(numero);
    for (int n = int(digitos.size()); n <= largura; ++n) r << digitos.rightJustified(n, QLatin1Char('0'));
    return r;
}

// Runs a single INSERT with no transaction of its own, so inside a caller's transaction the audit
// row is kept or rolled back with the action it records.
void RegistrarLogSeguranca(db::Database& banco, const QString& origem, const QString& documento,
                           const QString& operacao, const std::optional<QString>& funcao)
{
    const QDateTime agora = QDateTime::currentDateTime();
    // Rebuilds the time without milliseconds, so the stored moment is a whole second.
    const QDateTime semMs(agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    const QVariant data = db::sql::toDb(banco.backend(), db::FieldType::DateTime, semMs);
    // A missing funcao is stored as null, which keeps it distinct from an empty text.
    db::sql::exec(banco,
                  QStringLiteral("INSERT INTO LogSeguranca (Data, Origem, Funcao, Documento, Operacao, Usuario) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {data, origem, funcao ? QVariant(*funcao) : QVariant(), documento, operacao, UsuarioLogado()});
}

}
