#include "registrations/TabelasCadastros.h"

#include "platform/db/Schema.h"

namespace registrations {

void DeclararTabelasCadastros()
{
    static const bool feito = [] {
        // Which commission a sale of a supergroup's products earns when given
        // with a discount percentage.
        db::Schema::add(db::TableDef(QStringLiteral("ComissaoSupergrupos"))
                            .text(QStringLiteral("Supergrupo"), 2).real(QStringLiteral("Desconto")).percentage()
                            .real(QStringLiteral("Comissao")).percentage()
                            .primaryKey({QStringLiteral("Supergrupo"), QStringLiteral("Desconto")}));
        // Air-cargo places: the city name is compared with the document's
        // sender city as stored.
        db::Schema::add(db::TableDef(QStringLiteral("Orvalis_OrigemDestino"))
                            .autoIncrement(QStringLiteral("Registro"))
                            .text(QStringLiteral("Codigo"), 3).text(QStringLiteral("Sigla"), 3)
                            .text(QStringLiteral("Descricao"), 50)
                            .index({QStringLiteral("Codigo"), QStringLiteral("Sigla")})
                            .index({QStringLiteral("Descricao")}));
        // Rates by weight band, one row per origin and destination; the
        // database numbers the rows so two routes with the same codes stay
        // apart while they are typed.
        db::TableDef taxas(QStringLiteral("Orvalis_TaxaPeso"));
        taxas.autoIncrement(QStringLiteral("Registro"))
            .text(QStringLiteral("OrigemCod"), 3).text(QStringLiteral("DestCod"), 3).text(QStringLiteral("DestNome"), 50);
        for (const char* c : {"TaxaMinima", "PesoMinimo", "Peso25", "Peso50", "Peso300", "Peso1000", "PesoAcima1000"})
            taxas.real(QString::fromLatin1(c)).withoutSign();
        taxas.index({QStringLiteral("OrigemCod")});
        db::Schema::add(taxas);
        // The log of contacts with a client; the database numbers the rows
        // so that two entries of one client at one moment stay apart.
        db::Schema::add(db::TableDef(QStringLiteral("AcompanhamentoCliente"))
                            .autoIncrement(QStringLiteral("Registro"))
                            .text(QStringLiteral("Cliente"), 5).dateTime(QStringLiteral("Inicio"))
                            .dateTime(QStringLiteral("Final")).text(QStringLiteral("Historico"), 100)
                            .text(QStringLiteral("Status"), 50).text(QStringLiteral("Contato"), 50)
                            .text(QStringLiteral("Responsavel"), 50)
                            .index({QStringLiteral("Cliente")}));
        return true;
    }();
    (void)feito;
}

}
