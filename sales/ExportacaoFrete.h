#pragma once
// "Exportar Conhecimento" (Ctrl+E) and "Barreira" of the freight document
// window: the window gathers the open document into one value and hands it
// to the file writers that data exchange installs at start-up. Neither
// writes to the database.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace sales {

// One NF-e carried by the document (an `NFVenda` row).
struct NFeTransportada {
    QString NF;   // the 44-digit access key, or a plain number on older rows
    QString Serie;
    QDate Emissao;
    Currency Valor, ICMS, ICMSSubst;
    double Peso = 0;
    QString UFEmitente, CNPJEmitente, InscricaoEmitente;
};

// A party of the partner file: the company (`RazaoSocial` in Nome) or the client.
struct ParteDocumento {
    QString Nome, CGC, Inscricao, Endereco, Bairro, CEP, Cidade, UF, Fone;
};

// The open document with its lookups, as the export files read it.
struct DocumentoExportacao {
    QString Documento;
    QDate Emissao;
    Currency ValorNF;
    QString Coleta, Entrega, FretePorConta;
    QString Manifesto;
    Currency ICMSubstValor, Base;
    QString CGCVendedor, NomeVendedor;      // CPF and name of the document's seller
    QString DescricaoNaturezaCarga;
    bool ComCarreta = false;                // `PlacaCarreta` is not 0
    QString PlacaCavalo, PlacaCarreta;      // `Placas.Placa` (blank without a row)
    double Semana = 0;                      // weight of the service row
    QString CidadeEmpresa, UFEmpresa;       // `MunicipiosIBGE` of the company's `IBGECidade`
    ParteDocumento Empresa, Cliente;        // `Cliente.UF` is the client's state (`Estado`)
    QList<NFeTransportada> NFe;             // every row, in table order
};

// Reads the document the datasets stand on: `vendas` (with the window's
// lookups and computed `Base`), its `nfvenda` rows (walked from the first and
// left on the first) and its service row in `estoque`; company, seller and
// plates by bound one-row queries. Throws db::Error.
DocumentoExportacao LerDocumentoExportacao(db::Database& banco, db::Dataset& vendas, db::Dataset& nfvenda,
                                           db::Dataset& estoque);

// The two writers; each writes its file and tells the user (or why not).
using ArquivoFrete = std::function<void(const DocumentoExportacao&, QWidget* pai)>;
struct ArquivosFrete {
    ArquivoFrete GerenciadoraRisco;   // "Exportar Conhecimento"
    ArquivoFrete BarreiraDigital;     // "Barreira"
};
// Empty until installed (the commands then show the not-available message).
void DefinirArquivosFrete(ArquivosFrete a);
const ArquivosFrete& ArquivosFreteInstalados();

}
