#pragma once
// The drill-down lists of the sales and stock consultation: for one product,
// its reservations, sales, lots, open productions, purchases and pending
// supplier orders. Each is one fixed statement with the product bound; the
// rows come back as the grid shows them. No widget here.
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace listasproduto {

enum class Lista { Reservas, Vendas, Lotes, Producoes, Compras, PedidosPendentes };

struct Coluna {
    QString campo;
    QString titulo;
    db::FieldType tipo = db::FieldType::Text;
    int largura = 80;
};

struct Definicao {
    QString nomeJanela;   // TFListaClientesConsignacao ...
    QString titulo;       // the window's caption
    QList<Coluna> colunas;
};
const Definicao& DefinicaoDe(Lista l);

// The rows of list `l` for `produto`, one value per column in the C++ form
// of its type. `hoje` counts the days to a lot's expiry. `recentesPrimeiro`:
// reservations newest first (profile switch 67).
QList<QVariantList> Linhas(db::Database& banco, Lista l, const QString& produto, const QDate& hoje = QDate::currentDate(),
                           bool recentesPrimeiro = false);

}
