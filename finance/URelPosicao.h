#pragma once
// The layouts of "Posição do cliente" and "Posição do fornecedor": one or
// two lists of a party's titles ("Títulos vencidos:", "Títulos a vencer:",
// "Títulos em aberto:", "Títulos recebidos:"...), each under its caption with
// its sum, the party in the title band and "Total geral:" at the end.
#include "finance/URelTitulos.h"

#include <optional>

namespace finance {

// A list of the position and what its rows carry.
struct ListaPosicao {
    QString legenda;   // "Títulos vencidos:"; empty for a layout of one list
    report::MemoryDataSource* linhas = nullptr;
};

struct CabecalhoPosicao {
    QString titulo;
    QDate inicio, fim;
    bool semPeriodo = false;          // the open-titles layouts ignore the dates
    QList<core::Restricao> parte;     // "Cliente:", "Fone:", "Endereço:"...
    bool somaAtualizado = false;      // lists with interest also sum "Atualizado"
    std::optional<double> mediaAtraso;   // received titles: the average delay (blank when none)
    bool comMedia = false;
};

// The rows of `listas` in one source, led by the field "Lista" (the
// list's caption), so each list prints as a group of its own.
report::MemoryDataSource JuntarListas(const QList<ListaPosicao>& listas);

class RelPosicao : public RelTitulos {
public:
    RelPosicao(report::MemoryDataSource& juntas, const report::DadosEmpresa& e, const CabecalhoPosicao& c,
               const QList<ColunaTitulos>& colunas);
private:
    std::optional<double> m_media;
};

// The client layouts and the supplier layouts with their columns.
class TFRel_PosicaoCliente : public RelPosicao {
public:
    TFRel_PosicaoCliente(report::MemoryDataSource& j, const report::DadosEmpresa& e, CabecalhoPosicao c);
};
class TFRel_PosicaoRecebida : public RelPosicao {
public:
    TFRel_PosicaoRecebida(report::MemoryDataSource& j, const report::DadosEmpresa& e, CabecalhoPosicao c);
};
class TFRel_PosicaoClienteCompleta : public RelPosicao {
public:
    TFRel_PosicaoClienteCompleta(report::MemoryDataSource& j, const report::DadosEmpresa& e, CabecalhoPosicao c);
};
class TFRel_PosicaoFornecedor : public RelPosicao {
public:
    TFRel_PosicaoFornecedor(report::MemoryDataSource& j, const report::DadosEmpresa& e, CabecalhoPosicao c);
};
class TFRel_PosicaoPaga : public RelPosicao {
public:
    TFRel_PosicaoPaga(report::MemoryDataSource& j, const report::DadosEmpresa& e, CabecalhoPosicao c);
};
class TFRel_PosicaoCompleta : public RelPosicao {
public:
    TFRel_PosicaoCompleta(report::MemoryDataSource& j, const report::DadosEmpresa& e, CabecalhoPosicao c);
};

}
