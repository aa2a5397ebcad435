#pragma once
// The register of entries: the source queries (purchases, freight of
// purchases, warehouse entries, returns of sales, freight of sales and of
// warehouse entries), the tax formulas that turn each source row into a
// register row, and the run that gathers them for a period.
#include "fiscal/LivroFiscal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace fiscal {

enum class TipoRegistro { Completo, Incentivados, NaoIncentivados };

// The choices of a run: the period (inclusive, dates at midnight), the type
// and the installation's profile switches that change the formulas.
struct OpcoesRegistro {
    QDate inicio, fim;
    TipoRegistro tipo = TipoRegistro::Completo;
    bool nf69 = false;    // purchases: no import-tax share, base = goods value
    bool nf78 = false;    // supplier "292" and carrier "404" rules
    bool nf244 = false;   // "5.119" and "6.119" join the gross-up list
};

// True when the CFOP text (e.g. "3.101") is in the gross-up list.
bool CFOPComGrossUp(const QString& cfop, bool nf244);
// True for the twelve tax-situation codes of tax substitution.
bool CSTSubstituicao(const QString& st);

// A purchase group: one purchase, one CFOP key, ICMS rate and CST.
struct GrupoCompra {
    QString Chave, Documento, SerieNF, Fornecedor, CFOPTexto, CodigoCFOP, ST;
    QDateTime Emissao;
    bool cancelada = false;
    double DespesasAcessorias = 0, II = 0, ICMSubs = 0, Aliquota = 0;
    double ValorTotal = 0, ReducaoBaseCalculo = 0, ValorIPI = 0, ValorICMS = 0;
    bool temICMSReducao = false;   // some line of the group carries a base reduction
    double ValorICMSReducao = 0;
    double TotalMercadorias = 0;     // goods total of the purchase (0 when missing)
    double TotalSubstituicao = 0;    // goods total of its substitution lines
};
LinhaLivro LinhaDaCompra(const GrupoCompra& g, const OpcoesRegistro& o);

// The freight of a purchase paid by the company (FOB).
struct FreteCompra {
    QString Transportador, SerieNF, Especie, CFOPTranportador, CFOPTexto;
    QDateTime DataFrete;
    double Aliquota = 0, ValorTotal = 0, ValorICMS = 0;
};
LinhaLivro LinhaDoFreteCompra(const FreteCompra& f, const OpcoesRegistro& o);

// A warehouse entry group: one entry, CFOP key, ICMS rate and base reduction.
struct GrupoAlmoxarifado {
    QString Documento, SerieNF, Fornecedor, CFOP;
    QDateTime Chegada;
    bool cancelada = false;
    double ICMSubs = 0, Aliquota = 0;
    double DespesasAcessorias = 0, Desconto = 0, ValorTotal = 0, ValorReducaoBase = 0, ValorICMS = 0,
           ValorICMSReducao = 0, ValorIPI = 0;
};
LinhaLivro LinhaDoAlmoxarifado(const GrupoAlmoxarifado& g);

// A return of a sale: one document, CFOP key, ICMS and IPI rate.
struct GrupoDevolucao {
    QString Documento, Cliente, CFOP, Frete;
    QDateTime Emissao;
    bool cancelada = false;
    double ValorFrete = 0, ICMSubstValor = 0, Aliquota = 0;
    double ValorTotal = 0, ValorICMSInt = 0, ValorIPI = 0, ReducaoBaseCalculo = 0;
};
LinhaLivro LinhaDaDevolucao(const GrupoDevolucao& g);

// The freight of a sale paid by the company (CIF) or of a warehouse entry.
struct FreteDocumento {
    QString Transportador, Documento, CFOP;
    QDateTime Data;
    double Aliquota = 0, ValorFrete = 0;
};
LinhaLivro LinhaDoFrete(const FreteDocumento& f, const OpcoesRegistro& o);

// The statements of the sources, built from their base text and the
// choices of this run (the incentive condition only narrows the purchases).
QString SQLCompras(TipoRegistro tipo);
QString SQLTotalCompras(bool substituicao);
QString SQLFreteCompras();
QString SQLAlmoxarifado();
QString SQLDevolucoes();
QString SQLFreteVendas();
QString SQLFreteAlmoxarifado();

// Reads the sources of the period in the order of the register and returns
// the rows; rows without their key column are skipped.
std::vector<LinhaLivro> GerarRegistroEntrada(db::Database& banco, const OpcoesRegistro& o);

}
