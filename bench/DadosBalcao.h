#pragma once
// The counter-sale benchmarks' database: one SQLite file with 5,000 products
// and 1,000,000 stock rows (one entry in seven, the rest sales, spread over
// the months of 2026), a group, a seller and the drawer's discount limit.
// New sales take keys after those of the stored rows, as they do in use.
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Database.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace balcao {

constexpr int kLinhasEstoque = 1000000;
constexpr int kProdutos = 5000;

inline QString Produto(int i) { return QStringLiteral("%1").arg(i % kProdutos + 1, 5, 10, QChar('0')); }

// Opens `*banco` (connection "Ravavozov") on a new file in `*pasta` and fills it.
inline void Preparar(QTemporaryDir*& pasta, db::Database*& banco)
{
    pasta = new QTemporaryDir;
    banco = new db::Database(QStringLiteral("Ravavozov"));
    core::DeclararTabelas();
    stock::DeclararTabelas();
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    sales::DeclararTabelas();
    benchbancos::AbrirOuParar(*banco, pasta->filePath(QStringLiteral("bench.db")));
    QSqlQuery q(banco->connection());
    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QSqlQuery pr(banco->connection()), e(banco->connection());
    pr.prepare(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
                              "VALUES (?, ?, 12.5, 10, 6, '01', 'F')"));
    for (int i = 0; i < kProdutos; ++i) {
        pr.addBindValue(Produto(i));
        pr.addBindValue(QStringLiteral("PRODUTO %1").arg(i));
        if (!pr.exec()) qFatal("insert Cad_Produtos");
    }
    e.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Produto, Quantidade, Preco, PCadastro, Tipo, Faturado, Data, "
                             "Cancelado) VALUES (?, ?, ?, 12.5, 12.5, ?, '1', ?, 'F')"));
    for (int i = 0; i < kLinhasEstoque; ++i) {
        e.addBindValue(QStringLiteral("%1").arg(i / 20, 5, 10, QChar('0')));
        e.addBindValue(Produto(i));
        e.addBindValue(i % 7 == 0 ? 10.0 : -1.0);
        e.addBindValue(i % 7 == 0 ? QStringLiteral("Entrada") : QStringLiteral("Saída"));
        e.addBindValue(QStringLiteral("2026-%1-01 00:00:00.000").arg(i % 12 + 1, 2, 10, QChar('0')));
        if (!e.exec()) qFatal("insert Estoque");
    }
    q.exec(QStringLiteral("INSERT INTO Cad_Grupos (Grupo, Descricao, Promocao) VALUES ('01', 'GERAL', 'Não')"));
    q.exec(QStringLiteral("INSERT INTO Cad_Vendedor (Vendedor, Nome, Comissao) VALUES ('00001', 'BALCAO', 2)"));
    q.exec(QStringLiteral("UPDATE ECF SET DescontoMaximo = 10"));
    q.exec(QStringLiteral("UPDATE Numeracao SET Chave = '50000'"));
    q.exec(QStringLiteral("COMMIT"));
    q.exec(QStringLiteral("ANALYZE"));
    std::printf("%d stock rows, %d products\n", kLinhasEstoque, kProdutos);
}

}
