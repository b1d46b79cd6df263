// Vector and wind conversion.
