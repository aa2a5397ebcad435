#pragma once
// The three text components that windows and report layouts keep beside
// their fields: set one property, read the computed one.
#include <QString>
#include <cstdint>

// A whole number as a zero-padded text: |Anterior| padded to CasasDecimais
// characters, "-" in front of all for a negative number.
class TContarRegistro {
public:
    int32_t Anterior() const { return m_anterior; }
    int32_t CasasDecimais() const { return m_casas; }
    const QString& Novo() const { return m_novo; }

    void setAnterior(int32_t v) { m_anterior = v; recalcular(); }
    void setCasasDecimais(int32_t v) { m_casas = v; recalcular(); }
    void setNovo(const QString&) {}   // computed: writing it has no effect

private:
    void recalcular();
    int32_t m_anterior = 0;
    int32_t m_casas = 0;
    QString m_novo;
};

// The digits and commas of a text ("R$ 1.234,56" -> "1234,56").
class TSonumero {
public:
    const QString& Anterior() const { return m_anterior; }
    const QString& Novo() const { return m_novo; }

    void setAnterior(const QString& v);
    void setNovo(const QString&) { recalcular(); }   // replaced at once by the filter of Anterior

private:
    void recalcular();
    QString m_anterior;
    QString m_novo;
};

// An amount in Portuguese words, lower-case table ("Cem reais" for 100).
class TExtenso {
public:
    double Valor() const { return m_valor; }
    const QString& Extenso() const { return m_extenso; }

    void setValor(double v);

private:
    double m_valor = 0;
    QString m_extenso;
};
