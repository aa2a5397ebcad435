#include "core/Numeracao.h"

#include "core/Tabelas.h"
#include "core/USenha.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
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
    {"NumeracaoPedido", "ChaveAlmoxarifado", 5},
    {"NumeracaoPedido", "Chave", 5},
    {"NumeracaoPedido", "ChaveCompra", 5},
};

const Contador* procurar(const QString& tabela, const QString& coluna)
{
    for (const Contador& c : kContadores)
        if (tabela.compare(QLatin1String(c.tabela), Qt::CaseInsensitive) == 0
            && coluna.compare(QLatin1String(c.coluna), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

}

QString LeituraContador(db::Backend b, const QString& tabela, const QString& coluna)
{
    // On SQLite the transaction already holds the write lock; on the servers
    // the read locks the row until the transaction ends.
    switch (b) {
    case db::Backend::SQLite: return QStringLiteral("SELECT %1 FROM %2").arg(coluna, tabela);
    case db::Backend::Firebird: return QStringLiteral("SELECT %1 FROM %2 WITH LOCK").arg(coluna, tabela);
    case db::Backend::ODBC: return QStringLiteral("SELECT %1 FROM %2 WITH (UPDLOCK, HOLDLOCK)").arg(coluna, tabela);
    }
    return {};
}

QString ProximoNumero(db::Database& banco, const QString& tabela, const QString& coluna, bool manterComprimento)
{
    const Contador* c = procurar(tabela, coluna);
    if (!c) throw db::Error(QStringLiteral("%1.%2 não é um contador do sistema.").arg(tabela, coluna));
    DeclararTabelas();
    const db::ColumnDef* def = db::Schema::find(QLatin1String(c->tabela))->column(QLatin1String(c->coluna));
    // Table and column come from the fixed list above, never from the caller's text.
    const QString tab = QLatin1String(c->tabela), col = QLatin1String(c->coluna);

    QString resultado;
    db::inTransaction(banco, [&] {
        db::sql::Statement qSt = db::sql::exec(banco, LeituraContador(banco.backend(), tab, col));
        QSqlQuery& q = *qSt;
        const bool temLinha = q.next();
        const QVariant lido = temLinha ? q.value(0) : QVariant();
        q.finish();

        const QString texto = lido.isNull() ? QString() : lido.toString().trimmed();
        qlonglong ultimo = 0;
        if (!texto.isEmpty()) {
            static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,18}$"));
            if (!digitos.match(texto).hasMatch())
                throw db::Error(QStringLiteral("O contador %1 da tabela %2 contém \"%3\", que não é um número inteiro. "
                                               "Corrija o valor antes de continuar.")
                                    .arg(col, tab, texto));
            ultimo = texto.toLongLong();
        }
        const qlonglong proximo = ultimo + 1;
        QVariant gravar;
        if (c->largura == 0) {
            resultado = QString::number(proximo);
            gravar = proximo;
        } else {
            const int largura = manterComprimento ? qMax(c->largura, int(texto.size())) : c->largura;
            resultado = QStringLiteral("%1").arg(proximo, largura, 10, QLatin1Char('0'));
            if (resultado.size() > def->size)
                throw db::Error(QStringLiteral("O contador %1 da tabela %2 chegou ao limite: o número %3 não cabe "
                                               "nas %4 posições do campo.")
                                    .arg(col, tab, resultado)
                                    .arg(def->size));
            gravar = resultado;
        }

        if (temLinha) {
            db::sql::exec(banco, QStringLiteral("UPDATE %1 SET %2 = ?").arg(tab, col), {gravar});
            return;
        }
        try {
            db::sql::exec(banco, QStringLiteral("INSERT INTO %1 (Registro, %2) VALUES (1, ?)").arg(tab, col), {gravar});
        } catch (db::Error& e) {
            // Another workstation created the row meanwhile: take the number again.
            e.conflict = true;
            throw;
        }
    });
    return resultado;
}

void RegistrarLogSeguranca(db::Database& banco, const QString& origem, const QString& documento,
                           const QString& operacao, const std::optional<QString>& funcao)
{
    const QDateTime agora = QDateTime::currentDateTime();
    const QDateTime semMs(agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    const QVariant data = db::sql::toDb(banco.backend(), db::FieldType::DateTime, semMs);
    db::sql::exec(banco,
                  QStringLiteral("INSERT INTO LogSeguranca (Data, Origem, Funcao, Documento, Operacao, Usuario) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {data, origem, funcao ? QVariant(*funcao) : QVariant(), documento, operacao, UsuarioLogado()});
}

}
